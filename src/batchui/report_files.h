#pragma once
// Saving: where to, in which format, and a write that either replaces the
// file whole or leaves it as it was.

#include <QString>
#include <string>

#include <vector>

#include "batch/batch.h"
#include "batch/compare.h"

class QWidget;

namespace zq::batchui {

enum class FileFormat { Csv, Json };

// Asks for a file to save to, suggesting `baseName` with the format's
// extension. Qt's own dialog (the same on every desktop, and one a test can
// answer). Empty when the user cancels.
QString AskSavePath(QWidget* parent, FileFormat format, const QString& baseName);

// The whole result of a job in the command's CSV or JSON format.
std::string BatchReportText(const batch::Job& job, const batch::BatchResult& result,
                            FileFormat format);

// The comparison's rows, in the order given, in the format of the command's
// --exact-only output (each row names its rule).
std::string ComparisonText(const std::vector<batch::ComparisonRow>& rows, FileFormat format);

// Writes `text` to `path` through a temporary file that replaces it only
// when everything was written. False on failure, and *error says why.
bool WriteTextFile(const QString& path, const std::string& text, QString* error);

}  // namespace zq::batchui
