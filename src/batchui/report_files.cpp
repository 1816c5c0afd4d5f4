/*
 * Connects the batch window to files. It picks a save path in Qt's own dialog and turns a job's
 * result or comparison rows into CSV or JSON text through the batch report functions. It then
 * writes that text with QSaveFile.
 */
#include "batchui/report_files.h"

#include <QFileDialog>
#include <QSaveFile>
#include <vector>

#include "batch/report.h"

namespace zq::batchui {

QString AskSavePath(QWidget* parent, FileFormat format, const QString& baseName) {
    const bool json = format == FileFormat::Json;
    return QFileDialog::getSaveFileName(
        parent, json ? QStringLiteral("JSON で保存") : QStringLiteral("CSV で保存"),
        baseName + (json ? QStringLiteral(".json") : QStringLiteral(".csv")),
        json ? QStringLiteral("JSON (*.json)") : QStringLiteral("CSV (*.csv)"), nullptr,
        QFileDialog::DontUseNativeDialog);
}

std::string BatchReportText(const batch::Job& job, const batch::BatchResult& result,
                            FileFormat format) {
    std::vector<batch::PairReport> reports;
    reports.reserve(result.pairs.size());
    // Each pair gets its own report under the job's rule, in the order of result.pairs.
    for (const auto& p : result.pairs) reports.push_back(batch::MakePairReport(p, job.rule));
    const batch::ReportHeader header = batch::MakeReportHeader(job, result);
    return format == FileFormat::Json ? batch::FormatJson(header, reports)
                                      : batch::FormatCsv(header, reports);
}

std::string ComparisonText(const std::vector<batch::ComparisonRow>& rows, FileFormat format) {
    return format == FileFormat::Json ? batch::FormatComparisonJson(rows)
                                      : batch::FormatComparisonCsv(rows);
}

bool WriteTextFile(const QString& path, const std::string& text, QString* error) {
    QSaveFile file(path);
    // The && chain stops at the first step that fails. A short write skips commit, and QSaveFile
    // then discards its temporary file, leaving any existing file as it was.
    const bool written = file.open(QIODevice::WriteOnly) &&
                         file.write(text.data(), static_cast<qint64>(text.size())) ==
                             static_cast<qint64>(text.size()) &&
                         file.commit();
    // errorString describes the step that failed: opening, writing or committing.
    if (!written) *error = file.errorString();
    return written;
}

}  // namespace zq::batchui
