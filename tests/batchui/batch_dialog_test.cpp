// The batch window: its defaults, a whole job, Cancel in the middle of a long
// one while the event loop keeps running, the charts, the comparison tab,
// export, its size and focus, and its reuse after a close.
#include <QAbstractAxis>
#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QValueAxis>
#include <QXYSeries>

#include "batch/compare.h"
#include "batchui/batch_dialog.h"

using zq::batchui::BatchDialog;

namespace {

template <typename T>
T* Find(BatchDialog& d, const char* name) {
    T* w = d.findChild<T*>(name);
    if (!w) qFatal("no widget named %s", name);
    return w;
}

int RowOf(QTableWidget* table, const QString& label) {
    for (int r = 0; r < table->rowCount(); ++r)
        if (table->item(r, 0)->text() == label) return r;
    return -1;
}

// Runs a job of `stays` stays of the dialog's current choices to its end.
void RunJob(BatchDialog& d, int stays, const QString& seed) {
    Find<QSpinBox>(d, "staysSpin")->setValue(stays);
    Find<QLineEdit>(d, "seedEdit")->setText(seed);
    QSignalSpy finished(&d, &BatchDialog::jobFinished);
    QTest::mouseClick(Find<QPushButton>(d, "startButton"), Qt::LeftButton);
    if (!finished.wait(30000)) qFatal("the job did not finish");
}

// Answers the next file dialog with `path`, as a user typing it would.
void AnswerFileDialog(const QString& path) {
    QTimer::singleShot(0, [path] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) qFatal("no file dialog");
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();
    });
}

// A tick step of 1, 2, 2.5 or 5 times a power of ten.
bool IsRoundStep(double step) {
    const double scale = std::pow(10.0, std::floor(std::log10(step)));
    const double m = step / scale;
    for (double nice : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (std::fabs(m - nice) < 1e-9) return true;
    return false;
}

}  // namespace

class BatchDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void takesTheSettingsItIsOpenedWith_data();
    void takesTheSettingsItIsOpenedWith();
    void aWholeJobShowsFiguresBesideExactValuesAndCharts();
    void cancelStopsALongJobAndShowsWhatItCompleted();
    void closingDuringAJobCancelsIt();
    void chartsLabelBothEndsAndKeepTheOpenBinApart();
    void comparisonTabSortsColoursAndCharts();
    void exportWritesTheCommandsFormatsAndCopiesTheTable();
    void fitsA768PixelScreenAndKeepsFocusOffClose();
    void reuseAfterAClosedJobDoesNotFreeze();
};

void BatchDialogTest::takesTheSettingsItIsOpenedWith_data() {
    QTest::addColumn<int>("mainSetting");
    QTest::addColumn<int>("subSetting");
    QTest::addColumn<bool>("untilFall");
    QTest::addColumn<int>("mainIndex");
    QTest::addColumn<int>("subIndex");
    QTest::newRow("settings 3 and 5, first win") << 3 << 5 << false << 2 << 4;
    QTest::newRow("settings 6 and 1, until the fall") << 6 << 1 << true << 5 << 0;
    QTest::newRow("a setting outside 1..6 selects setting 1") << 0 << 9 << true << 0 << 0;
}

void BatchDialogTest::takesTheSettingsItIsOpenedWith() {
    QFETCH(int, mainSetting);
    QFETCH(int, subSetting);
    QFETCH(bool, untilFall);
    QFETCH(int, mainIndex);
    QFETCH(int, subIndex);
    BatchDialog d(nullptr, mainSetting, subSetting, untilFall);
    QCOMPARE(Find<QComboBox>(d, "mainCombo")->currentIndex(), mainIndex);
    QCOMPARE(Find<QComboBox>(d, "subCombo")->currentIndex(), subIndex);
    QCOMPARE(Find<QCheckBox>(d, "untilFallCheck")->isChecked(), untilFall);
    QCOMPARE(Find<QComboBox>(d, "mainCombo")->count(), 7);  // 設定１..設定６, 全設定
    QVERIFY(!d.isModal());
    QVERIFY(!Find<QLineEdit>(d, "seedEdit")->text().isEmpty());
    QVERIFY(Find<QPushButton>(d, "startButton")->isEnabled());
    QVERIFY(!Find<QPushButton>(d, "cancelButton")->isEnabled());
}

void BatchDialogTest::aWholeJobShowsFiguresBesideExactValuesAndCharts() {
    BatchDialog d(nullptr, 1, 1, true);
    d.show();
    Find<QSpinBox>(d, "staysSpin")->setValue(3000);
    Find<QLineEdit>(d, "seedEdit")->setText("42");
    QSignalSpy finished(&d, &BatchDialog::jobFinished);
    QTest::mouseClick(Find<QPushButton>(d, "startButton"), Qt::LeftButton);
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QVERIFY(!d.running());
    QVERIFY(
        Find<QLabel>(d, "statusLabel")->text().startsWith(QStringLiteral("完了: 3,000 / 3,000")));
    QCOMPARE(Find<QProgressBar>(d, "progressBar")->value(), 1000);
    QVERIFY(Find<QPushButton>(d, "startButton")->isEnabled());

    auto* table = Find<QTableWidget>(d, "resultTable");
    const int mean = RowOf(table, QStringLiteral("滞在ゲーム数 平均"));
    QVERIFY(mean >= 0);
    QCOMPARE(table->item(mean, 3)->text(), QStringLiteral("101.3264"));  // 2^24 / 165576
    QVERIFY(table->item(mean, 2)->text().startsWith('['));
    const int streak = RowOf(table, QStringLiteral("平均ゼル連数"));
    QVERIFY(streak >= 0);
    QCOMPARE(table->item(streak, 3)->text(), QStringLiteral("6.6358"));
    const int stays = RowOf(table, QStringLiteral("滞在数"));
    QCOMPARE(table->item(stays, 1)->text(), QStringLiteral("3000"));
    // The figures are those of the library for the same job.
    QCOMPARE(d.lastResult()->pairs.at(0).tally.stays, 3000u);
    QVERIFY(!Find<QComboBox>(d, "pairCombo")->isEnabled());  // one pair only

    for (const char* name : {"spinsChart", "unitsChart"}) {
        QChart* chart = Find<QChartView>(d, name)->chart();
        // Simulated bars, the exact line and the exact share of the open bin.
        QCOMPARE(chart->series().size(), 3);
    }
}

void BatchDialogTest::cancelStopsALongJobAndShowsWhatItCompleted() {
    BatchDialog d(nullptr, 1, 1, true);
    d.show();
    Find<QComboBox>(d, "mainCombo")->setCurrentIndex(6);  // 全設定
    Find<QComboBox>(d, "subCombo")->setCurrentIndex(6);
    Find<QSpinBox>(d, "staysSpin")->setValue(10000000);  // minutes of work
    Find<QLineEdit>(d, "seedEdit")->setText("7");

    // The event loop goes on while the job runs: this timer keeps firing.
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);

    QSignalSpy finished(&d, &BatchDialog::jobFinished);
    QTest::mouseClick(Find<QPushButton>(d, "startButton"), Qt::LeftButton);
    QVERIFY(d.running());
    QVERIFY(!Find<QPushButton>(d, "startButton")->isEnabled());
    QVERIFY(!Find<QComboBox>(d, "mainCombo")->isEnabled());
    auto* cancel = Find<QPushButton>(d, "cancelButton");
    QVERIFY(cancel->isEnabled());
    // Some blocks done (the bar moves only every 0.1 %, slow in a sanitizer build).
    QTRY_VERIFY_WITH_TIMEOUT(
        !Find<QLabel>(d, "statusLabel")->text().startsWith(QStringLiteral("実行中: 0 /")), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(ticks >= 5, 5000);
    QVERIFY(d.running());

    QTest::mouseClick(cancel, Qt::LeftButton);
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    QVERIFY(!d.running());
    const QString status = Find<QLabel>(d, "statusLabel")->text();
    QVERIFY2(status.startsWith(QStringLiteral("中止しました")), qPrintable(status));
    QVERIFY(Find<QPushButton>(d, "startButton")->isEnabled());
    QVERIFY(!cancel->isEnabled());

    // What was completed is shown: the first pair has stays, far fewer than asked.
    const auto* result = d.lastResult();
    QVERIFY(result && result->cancelled);
    QCOMPARE(result->pairs.size(), std::size_t{36});
    const std::uint64_t first = result->pairs.at(0).tally.stays;
    QVERIFY(first > 0);
    QVERIFY(first < 10000000u);
    auto* pairs = Find<QComboBox>(d, "pairCombo");
    QCOMPARE(pairs->count(), 36);
    QVERIFY(pairs->isEnabled());
    auto* table = Find<QTableWidget>(d, "resultTable");
    QCOMPARE(table->item(RowOf(table, QStringLiteral("滞在数")), 1)->text(),
             QString::number(first));
    // Another pair can be chosen; one that got no stays shows no simulated figures.
    pairs->setCurrentIndex(35);
    if (result->pairs.at(35).tally.stays == 0) {
        QCOMPARE(table->item(RowOf(table, QStringLiteral("滞在ゲーム数 平均")), 1)->text(),
                 QStringLiteral("-"));
    }
}

void BatchDialogTest::closingDuringAJobCancelsIt() {
    auto* d = new BatchDialog(nullptr, 2, 2, false);
    d->show();
    Find<QComboBox>(*d, "mainCombo")->setCurrentIndex(6);
    Find<QSpinBox>(*d, "staysSpin")->setValue(10000000);
    QTest::mouseClick(Find<QPushButton>(*d, "startButton"), Qt::LeftButton);
    QVERIFY(d->running());
    QSignalSpy finished(d, &BatchDialog::jobFinished);
    d->close();
    QVERIFY(!d->running());
    // The job was cancelled, and the dialog is ready for the next one.
    QCOMPARE(finished.count(), 1);
    QVERIFY(d->lastResult() && d->lastResult()->cancelled);
    QVERIFY(Find<QPushButton>(*d, "startButton")->isEnabled());
    delete d;  // no job left behind to touch it
    QTest::qWait(50);
}

void BatchDialogTest::chartsLabelBothEndsAndKeepTheOpenBinApart() {
    BatchDialog d(nullptr, 1, 1, true);
    d.show();
    RunJob(d, 20000, "5");
    struct Expected {
        const char* chart;
        QString first, last, lastBinName;
    };
    for (const Expected& e : {Expected{"spinsChart", "0", "500超", "500超"},
                              Expected{"unitsChart", "1", "60以上", "60以上"}}) {
        QChart* chart = Find<QChartView>(d, e.chart)->chart();
        auto* x = qobject_cast<QCategoryAxis*>(chart->axes(Qt::Horizontal).value(0));
        QVERIFY2(x, e.chart);
        const QStringList labels = x->categoriesLabels();
        QCOMPARE(labels.first(), e.first);
        QCOMPARE(labels.last(), e.last);
        // Every label lies inside the axis' range, so none is dropped.
        for (const QString& label : labels) {
            QVERIFY(x->endValue(label) >= x->min());
            QVERIFY(x->endValue(label) <= x->max());
        }
        QVERIFY(!x->titleText().isEmpty());
        auto* y = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).value(0));
        QVERIFY(y);
        QCOMPARE(y->min(), 0.0);
        QVERIFY2(IsRoundStep(y->max() / (y->tickCount() - 1)),
                 qPrintable(QString::number(y->max() / (y->tickCount() - 1))));
        QVERIFY(!y->titleText().isEmpty());
        // The open-ended bin has its own bar set and its own exact point; the
        // exact line covers the regular bins only.
        auto* bars = qobject_cast<QAbstractBarSeries*>(chart->series().at(0));
        QVERIFY(bars);
        QCOMPARE(bars->count(), 2);
        QVERIFY(bars->barSets().at(1)->label().contains(e.lastBinName));
        const int bins = bars->barSets().at(0)->count();
        QCOMPARE(bars->barSets().at(0)->at(bins - 1), 0.0);
        QVERIFY(bars->barSets().at(1)->at(bins - 1) > 0 || QString(e.chart) == "unitsChart");
        auto* line = qobject_cast<QXYSeries*>(chart->series().at(1));
        QCOMPARE(line->count(), bins - 1);
        QCOMPARE(qobject_cast<QXYSeries*>(chart->series().at(2))->count(), 1);
    }
}

void BatchDialogTest::comparisonTabSortsColoursAndCharts() {
    BatchDialog d(nullptr, 1, 1, true);
    d.show();
    auto* tabs = Find<QTabWidget>(d, "resultTabs");
    tabs->setCurrentIndex(tabs->count() - 1);
    QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("設定比較"));
    auto* table = Find<QTableWidget>(d, "compareTable");
    QCOMPARE(table->rowCount(), 36);
    QCOMPARE(table->columnCount(), 2 + zq::batch::kComparedFigureCount);
    const int units = 2 + static_cast<int>(zq::batch::ComparedFigure::UnitsMean);

    // A click on a column's header sorts by it, and a second click reverses.
    auto* header = table->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(units) + header->sectionSize(units) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    auto value = [&](int row) { return table->item(row, units)->data(Qt::UserRole).toDouble(); };
    const double first = value(0), last = value(35);
    for (int r = 1; r < 36; ++r) QVERIFY(value(r - 1) <= value(r));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(value(0), last);
    QCOMPARE(value(35), first);
    // The best and the worst pair of a column stand out in colour and bold.
    const QColor best = table->item(0, units)->background().color();
    const QColor worst = table->item(35, units)->background().color();
    QVERIFY(best.green() > best.red());
    QVERIFY(worst.red() > worst.green());
    QVERIFY(table->item(0, units)->font().bold());
    QVERIFY(!table->item(17, units)->font().bold() || value(17) == first || value(17) == last);
    // The top row is the pair with the most units, as the comparison says.
    const auto rows = zq::batch::ComparePairs(zq::batch::AllPairs(), {zq::batch::Rule::UntilFall});
    double most = 0;
    for (const auto& r : rows) most = std::max(most, r[zq::batch::ComparedFigure::UnitsMean]);
    QCOMPARE(value(0), most);

    // The other rule changes the figures; the order by the chosen column stays.
    Find<QComboBox>(d, "compareRuleCombo")->setCurrentIndex(1);
    QVERIFY(value(0) != most);
    for (int r = 1; r < 36; ++r) QVERIFY(value(r - 1) >= value(r));

    // The chart: the chosen figure, six bars (main settings) per sub setting.
    auto* figure = Find<QComboBox>(d, "compareFigureCombo");
    figure->setCurrentIndex(static_cast<int>(zq::batch::ComparedFigure::SpinsMean));
    QChart* chart = Find<QChartView>(d, "compareChart")->chart();
    QVERIFY(chart->title().contains(figure->currentText()));
    auto* bars = qobject_cast<QBarSeries*>(chart->series().at(0));
    QVERIFY(bars);
    QCOMPARE(bars->count(), 6);
    for (int m = 1; m <= 6; ++m) {
        QBarSet* set = bars->barSets().at(m - 1);
        QCOMPARE(set->count(), 6);
        for (int s = 1; s <= 6; ++s)
            QCOMPARE(set->at(s - 1),
                     zq::batch::CompareOne(
                         m, s, zq::batch::Rule::FirstWin)[zq::batch::ComparedFigure::SpinsMean]);
    }
}

void BatchDialogTest::exportWritesTheCommandsFormatsAndCopiesTheTable() {
    BatchDialog d(nullptr, 2, 3, false);
    d.show();
    auto* saveCsv = Find<QPushButton>(d, "saveCsvButton");
    QVERIFY(!saveCsv->isEnabled());  // nothing to save yet
    RunJob(d, 3000, "18446744073709551615");
    QVERIFY(saveCsv->isEnabled());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    const QString csvPath = dir.filePath("run.csv");
    AnswerFileDialog(csvPath);
    QTest::mouseClick(saveCsv, Qt::LeftButton);
    QFile csv(csvPath);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = csv.readAll().split('\n');
    QVERIFY(lines.at(0).startsWith("main,sub,rule,seed,threads,stays_requested,stays,cancelled,"));
    QVERIFY2(lines.at(1).startsWith("2,3,first-win,18446744073709551615,"),
             lines.at(1).constData());

    const QString jsonPath = dir.filePath("run.json");
    AnswerFileDialog(jsonPath);
    QTest::mouseClick(Find<QPushButton>(d, "saveJsonButton"), Qt::LeftButton);
    QFile json(jsonPath);
    QVERIFY(json.open(QIODevice::ReadOnly));
    const QJsonObject root = QJsonDocument::fromJson(json.readAll()).object();
    // The seed reads back exactly (a number would be rounded to a double).
    QCOMPARE(root.value("seed").toString(), QStringLiteral("18446744073709551615"));
    QCOMPARE(root.value("rule").toString(), QStringLiteral("first-win"));
    QCOMPARE(root.value("cancelled").toBool(), false);
    const QJsonObject figures =
        root.value("pairs").toArray().at(0).toObject().value("figures").toObject();
    QCOMPARE(figures.value("spins_mean").toObject().value("unit").toString(),
             QStringLiteral("spins"));

    // A file that cannot be written: a message, and the window goes on.
    AnswerFileDialog(dir.filePath("no/such/folder/run.csv"));
    QTest::mouseClick(saveCsv, Qt::LeftButton);
    QTRY_VERIFY(d.findChild<QMessageBox*>("saveFailedMessage"));
    d.findChild<QMessageBox*>("saveFailedMessage")->accept();
    QVERIFY(
        Find<QLabel>(d, "statusLabel")->text().startsWith(QStringLiteral("保存できませんでした")));

    QTest::mouseClick(Find<QPushButton>(d, "copyButton"), Qt::LeftButton);
    const QString copied = QApplication::clipboard()->text();
    QVERIFY(copied.startsWith(QStringLiteral("項目\tシミュレーション\t95%信頼区間\t理論値")));
    QVERIFY(copied.contains(QStringLiteral("\n滞在数\t3000\t")));
}

void BatchDialogTest::fitsA768PixelScreenAndKeepsFocusOffClose() {
    BatchDialog d(nullptr, 1, 1, true);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    d.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    // Content plus a title bar and borders of up to 40 pixels.
    constexpr int kFrame = 40;
    QVERIFY2(d.height() + kFrame <= 768, qPrintable(QString::number(d.height())));
    QVERIFY2(d.minimumSizeHint().height() + kFrame <= 768,
             qPrintable(QString::number(d.minimumSizeHint().height())));

    QVERIFY(!Find<QProgressBar>(d, "progressBar")->accessibleName().isEmpty());
    QVERIFY(!Find<QComboBox>(d, "pairCombo")->accessibleName().isEmpty());

    Find<QComboBox>(d, "mainCombo")->setCurrentIndex(6);
    Find<QSpinBox>(d, "staysSpin")->setValue(10000000);
    auto* start = Find<QPushButton>(d, "startButton");
    start->setFocus();
    QSignalSpy finished(&d, &BatchDialog::jobFinished);
    QTest::keyClick(start, Qt::Key_Space);  // started from the keyboard
    QVERIFY(d.running());
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus);
    QVERIFY2(focus != Find<QPushButton>(d, "closeButton"), focus->metaObject()->className());
    QVERIFY(focus->isEnabled());
    // A key press where the focus is does not end the window or the job.
    QTest::keyClick(focus, Qt::Key_Return);
    QVERIFY(d.isVisible());
    QVERIFY(d.running());
    QTest::mouseClick(Find<QPushButton>(d, "cancelButton"), Qt::LeftButton);
    QVERIFY(finished.wait(10000));
    QCOMPARE(QApplication::focusWidget(), start);
}

void BatchDialogTest::reuseAfterAClosedJobDoesNotFreeze() {
    BatchDialog d(nullptr, 1, 1, true);
    d.show();
    Find<QComboBox>(d, "mainCombo")->setCurrentIndex(6);
    Find<QComboBox>(d, "subCombo")->setCurrentIndex(6);
    Find<QSpinBox>(d, "staysSpin")->setValue(10000000);
    auto* start = Find<QPushButton>(d, "startButton");
    auto* cancel = Find<QPushButton>(d, "cancelButton");
    QTest::mouseClick(start, Qt::LeftButton);
    d.close();  // collects the job; its completion is still queued
    d.show();
    QTest::mouseClick(start, Qt::LeftButton);
    QVERIFY(d.running());
    // The stale completion is delivered now: the window must stay live.
    QElapsedTimer clock;
    clock.start();
    QTest::qWait(100);
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(d.running());
    QSignalSpy finished(&d, &BatchDialog::jobFinished);
    QTest::mouseClick(cancel, Qt::LeftButton);
    QVERIFY(finished.wait(5000));
    QVERIFY(!d.running());

    // A storm of starts, cancels and closes ends with a usable window.
    for (int i = 0; i < 20; ++i) {
        QTest::mouseClick(start, Qt::LeftButton);
        if (i % 3 == 0)
            d.close(), d.show();
        else
            QTest::mouseClick(cancel, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    QTRY_VERIFY_WITH_TIMEOUT(!d.running(), 5000);
    QTest::qWait(50);
    QVERIFY(start->isEnabled());
    Find<QSpinBox>(d, "staysSpin")->setValue(2000);
    RunJob(d, 2000, "1");
    QCOMPARE(d.lastResult()->pairs.size(), std::size_t{36});
    QVERIFY(!d.lastResult()->cancelled);
}

QTEST_MAIN(BatchDialogTest)
#include "batch_dialog_test.moc"
