// The batch window: its defaults, a whole job, Cancel in the middle of a long
// one while the event loop keeps running, the charts, the comparison tab,
// export, its size and focus, and its reuse after a close.
#include <QAbstractAxis>
#include <QAccessible>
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
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QHeaderView>
#include <QInputMethodEvent>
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
#include <array>
#include <cmath>

#include "batch/compare.h"
#include "batchui/batch_dialog.h"

using zq::batchui::BatchDialog;

namespace {

// findChild searches every level below the dialog. A missing name ends the whole test program
// through qFatal, so a renamed widget fails with its name and not through a null pointer.
template <typename T>
T* Find(BatchDialog& d, const char* name) {
    T* w = d.findChild<T*>(name);
    if (!w) qFatal("no widget named %s", name);
    return w;
}

// The function matches the whole text of column 0 and returns -1 when no row matches. Callers that
// index the table with the result without checking it rely on that row existing.
int RowOf(QTableWidget* table, const QString& label) {
    for (int r = 0; r < table->rowCount(); ++r)
        if (table->item(r, 0)->text() == label) return r;
    return -1;
}

// Runs a job of `stays` stays of the dialog's current choices to its end.
void RunJob(BatchDialog& d, int stays, const QString& seed) {
    Find<QSpinBox>(d, "staysSpin")->setValue(stays);
    Find<QLineEdit>(d, "seedEdit")->setText(seed);
    // The spy is created before the click, so an emission during the click is still recorded. wait
    // returns at the next emission, or returns false after 30 seconds.
    QSignalSpy finished(&d, &BatchDialog::jobFinished);
    QTest::mouseClick(Find<QPushButton>(d, "startButton"), Qt::LeftButton);
    if (!finished.wait(30000)) qFatal("the job did not finish");
}

// Answers the next file dialog with `path`, as a user typing it would.
void AnswerFileDialog(const QString& path) {
    // The zero-delay timer runs inside the file dialog's own modal event loop, which the click
    // that follows opens. Until then that click does not return. Accepting with the selected file
    // hands the path to whatever opened the dialog.
    QTimer::singleShot(0, [path] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) qFatal("no file dialog");
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();
    });
}

// A tick step of 1, 2, 2.5 or 5 times a power of ten.
bool IsRoundStep(double step) {
    // scale is the power of ten at or below step, so m lies in [1, 10). For example, a step of 250
    // gives a scale of 100 and m = 2.5, which is accepted. Also accepting 10 covers a step whose
    // log10 falls just below a whole power.
    const double scale = std::pow(10.0, std::floor(std::log10(step)));
    const double m = step / scale;
    for (double nice : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (std::fabs(m - nice) < 1e-9) return true;
    return false;
}

// How far apart two colours look (CIE76 distance in L*a*b*), for a viewer
// with normal colour vision or, through Machado, Oliveira and Fernandes's
// matrices (severity 1), with protanopia, deuteranopia or tritanopia.
enum class Vision { Normal, Protan, Deutan, Tritan };

// Each colour is linearised, passed through the matrix for the chosen vision, clamped, turned into
// XYZ and then into L*a*b*. The distance is the straight-line distance between the two results.
double ColourDistance(const QColor& a, const QColor& b, Vision vision) {
    // The rows are picked by static_cast of Vision, so their order must stay Normal, Protan,
    // Deutan, Tritan: identity first, then one matrix per kind.
    static const std::array<std::array<std::array<double, 3>, 3>, 4> kMatrix = {{
        {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {{{0.152286, 1.052583, -0.204868},
          {0.114503, 0.786281, 0.099216},
          {-0.003882, -0.048116, 1.051998}}},
        {{{0.367322, 0.860646, -0.227968},
          {0.280085, 0.672501, 0.047413},
          {-0.011820, 0.042940, 0.968881}}},
        {{{1.255528, -0.076749, -0.178779},
          {-0.078411, 0.930809, 0.147602},
          {0.004733, 0.691367, 0.303900}}},
    }};
    auto lab = [&](const QColor& c) {
        auto linear = [](double v) {
            // This is the sRGB transfer curve: linear below 0.04045 and a 2.4 power above it.
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        const std::array<double, 3> rgb = {linear(c.redF()), linear(c.greenF()), linear(c.blueF())};
        const auto& m = kMatrix[static_cast<std::size_t>(vision)];
        std::array<double, 3> seen{};
        for (std::size_t i = 0; i < 3; ++i)
            seen[i] = std::clamp(m[i][0] * rgb[0] + m[i][1] * rgb[1] + m[i][2] * rgb[2], 0.0, 1.0);
        // X and Z are divided by the reference white's X and Z. Pure white then gives 1 on every
        // axis, which becomes L* = 100 with a* = b* = 0.
        const double x = (0.4124 * seen[0] + 0.3576 * seen[1] + 0.1805 * seen[2]) / 0.95047;
        const double y = 0.2126 * seen[0] + 0.7152 * seen[1] + 0.0722 * seen[2];
        const double z = (0.0193 * seen[0] + 0.1192 * seen[1] + 0.9505 * seen[2]) / 1.08883;
        // Below the threshold, f is a straight line instead of the cube root, whose slope grows
        // without bound near zero.
        auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
        return std::array<double, 3>{116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
    };
    const auto p = lab(a), q = lab(b);
    return std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
}

// Types text as keys would, one character after another (full-width ones
// included, which QTest::keyClicks refuses).
void TypeText(QWidget* widget, const QString& text) {
    // Each character becomes a press and release with Qt::Key_unknown and the character as its
    // text. A widget therefore sees only the text, as it would from a full-width keyboard layout.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// The texts of an axis' labels as the chart draws them (cut ones end in "...").
QStringList DrawnLabels(QChartView* view) {
    // Every visible text item in the chart's scene is collected, including titles and legend
    // texts, not only the axis labels.
    QStringList texts;
    for (QGraphicsItem* item : view->scene()->items())
        if (auto* text = dynamic_cast<QGraphicsTextItem*>(item); text && text->isVisible())
            texts << text->toPlainText();
    return texts;
}

}  // namespace

// Each private slot is one test. A slot ending in _data supplies rows to the slot of the same name
// without that suffix.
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
    void comparisonTabSavesTheComparisonItShows();
    void colourScaleFollowsDifferencesThatMatterAndExplainsItself();
    void chartColoursStayApartForColourBlindReaders();
    void chartLabelsAreNotCutAtAnySize();
    void fieldsAreNamedForScreenReadersInReadingOrder();
    void numberFieldsTakeFullWidthDigits_data();
    void numberFieldsTakeFullWidthDigits();
    void reuseAfterAClosedJobDoesNotFreeze();
};

// Each row gives the settings passed to the constructor and the combo indices expected from them.
// An index is the setting minus one, and a setting outside 1..6 on either side falls back to index
// 0.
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
    // Index 6 holds the all-settings entry. The other tests select it to run all 36 pairs.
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
    // The first argument of jobFinished is false for this job, which ran to its end. The cancel
    // test expects true.
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QVERIFY(!d.running());
    QVERIFY(
        Find<QLabel>(d, "statusLabel")->text().startsWith(QStringLiteral("完了: 3,000 / 3,000")));
    QCOMPARE(Find<QProgressBar>(d, "progressBar")->value(), 100);  // percent
    QVERIFY(Find<QPushButton>(d, "startButton")->isEnabled());

    auto* table = Find<QTableWidget>(d, "resultTable");
    const int mean = RowOf(table, QStringLiteral("滞在ゲーム数 平均"));
    QVERIFY(mean >= 0);
    // Column 1 holds the simulated figure, column 2 its interval and column 3 the exact value.
    QCOMPARE(table->item(mean, 3)->text(), QStringLiteral("101.3264"));  // 2^24 / 165576
    QVERIFY(table->item(mean, 2)->text().startsWith('['));
    const int streak = RowOf(table, QStringLiteral("平均ゼル連数"));
    QVERIFY(streak >= 0);
    QCOMPARE(table->item(streak, 3)->text(), QStringLiteral("6.6358"));
    const int stays = RowOf(table, QStringLiteral("滞在数"));
    QCOMPARE(table->item(stays, 1)->text(), QStringLiteral("3000"));
    // The figures are those of the library for the same job.
    QCOMPARE(d.lastResult()->pairs.at(0).tally.stays, 3000u);
    // Choosing a pair makes no sense for a job of a single pair, so the pair list stays disabled.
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
    // Index 6 on both combos selects all settings, which makes 6 × 6 = 36 pairs.
    Find<QComboBox>(d, "mainCombo")->setCurrentIndex(6);  // 全設定
    Find<QComboBox>(d, "subCombo")->setCurrentIndex(6);
    // Ten million stays per pair keep the job running well past the cancel below.
    Find<QSpinBox>(d, "staysSpin")->setValue(10000000);  // minutes of work
    Find<QLineEdit>(d, "seedEdit")->setText("7");

    // The event loop goes on while the job runs: this timer keeps firing.
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);

    QSignalSpy finished(&d, &BatchDialog::jobFinished);
    QTest::mouseClick(Find<QPushButton>(d, "startButton"), Qt::LeftButton);
    // These checks come straight after the click. Starting the job must put the window into its
    // running state at once: start and the setting choices disabled, cancel enabled.
    QVERIFY(d.running());
    QVERIFY(!Find<QPushButton>(d, "startButton")->isEnabled());
    QVERIFY(!Find<QComboBox>(d, "mainCombo")->isEnabled());
    auto* cancel = Find<QPushButton>(d, "cancelButton");
    QVERIFY(cancel->isEnabled());
    // Some blocks done (the bar moves only every 1 %, slow in a sanitizer build).
    QTRY_VERIFY_WITH_TIMEOUT(
        !Find<QLabel>(d, "statusLabel")->text().startsWith(QStringLiteral("実行中: 0 /")), 30000);
    // At least five firings of the 10 ms ticker show that the event loop is served while the job
    // runs.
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
    // A cancelled job still lists all 36 pairs. Pairs that got no stays keep a tally of zero.
    QCOMPARE(result->pairs.size(), std::size_t{36});
    const std::uint64_t first = result->pairs.at(0).tally.stays;
    QVERIFY(first > 0);
    QVERIFY(first < 10000000u);
    auto* pairs = Find<QComboBox>(d, "pairCombo");
    QCOMPARE(pairs->count(), 36);
    QVERIFY(pairs->isEnabled());
    auto* table = Find<QTableWidget>(d, "resultTable");
    // Until another pair is chosen, the table shows pair 0, so its stays cell must equal that
    // pair's tally.
    QCOMPARE(table->item(RowOf(table, QStringLiteral("滞在数")), 1)->text(),
             QString::number(first));
    // Another pair can be chosen; one that got no stays shows no simulated figures.
    pairs->setCurrentIndex(35);
    // Whether the last pair got stays depends on timing, so the "-" is only expected when its
    // tally is empty.
    if (result->pairs.at(35).tally.stays == 0) {
        QCOMPARE(table->item(RowOf(table, QStringLiteral("滞在ゲーム数 平均")), 1)->text(),
                 QStringLiteral("-"));
    }
}

void BatchDialogTest::closingDuringAJobCancelsIt() {
    // The dialog is created on the heap so that the test can delete it after the close and check
    // that nothing touches it afterwards.
    auto* d = new BatchDialog(nullptr, 2, 2, false);
    d->show();
    Find<QComboBox>(*d, "mainCombo")->setCurrentIndex(6);
    Find<QSpinBox>(*d, "staysSpin")->setValue(10000000);
    QTest::mouseClick(Find<QPushButton>(*d, "startButton"), Qt::LeftButton);
    QVERIFY(d->running());
    QSignalSpy finished(d, &BatchDialog::jobFinished);
    d->close();
    // Straight after close returns, the job must have ended, with exactly one jobFinished and a
    // cancelled result. That is why the spy is created just before close.
    QVERIFY(!d->running());
    // The job was cancelled, and the dialog is ready for the next one.
    QCOMPARE(finished.count(), 1);
    QVERIFY(d->lastResult() && d->lastResult()->cancelled);
    QVERIFY(Find<QPushButton>(*d, "startButton")->isEnabled());
    delete d;  // no job left behind to touch it
    // The 50 ms wait lets queued events be delivered after the deletion. Any of them that reached
    // the freed dialog would show up here.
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
    // The last label of each chart names its open-ended bin, and the second bar set's label must
    // carry the same name.
    for (const Expected& e : {Expected{"spinsChart", "0", "500超", "500超"},
                              Expected{"unitsChart", "1", "60以上", "60以上"}}) {
        QChart* chart = Find<QChartView>(d, e.chart)->chart();
        // If there is no horizontal axis, or it is not a category axis, the pointer is null and
        // QVERIFY2 fails with the chart's name.
        auto* x = qobject_cast<QCategoryAxis*>(chart->axes(Qt::Horizontal).value(0));
        QVERIFY2(x, e.chart);
        const QStringList labels = x->categoriesLabels();
        QCOMPARE(labels.first(), e.first);
        QCOMPARE(labels.last(), e.last);
        // Every label lies inside the axis' range, so none is dropped.
        for (const QString& label : labels) {
            // A category whose end value falls outside the axis' range would not be drawn, so each
            // end must lie in [min, max].
            QVERIFY(x->endValue(label) >= x->min());
            QVERIFY(x->endValue(label) <= x->max());
        }
        QVERIFY(!x->titleText().isEmpty());
        auto* y = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).value(0));
        QVERIFY(y);
        QCOMPARE(y->min(), 0.0);
        // The step is max / (tickCount - 1). For example, a maximum of 2500 with 6 ticks gives a
        // step of 500, which is round.
        QVERIFY2(IsRoundStep(y->max() / (y->tickCount() - 1)),
                 qPrintable(QString::number(y->max() / (y->tickCount() - 1))));
        QVERIFY(!y->titleText().isEmpty());
        // The open-ended bin has its own bar set and its own exact point; the
        // exact line covers the regular bins only.
        auto* bars = qobject_cast<QAbstractBarSeries*>(chart->series().at(0));
        QVERIFY(bars);
        // There are two bar sets of equal length. The regular set holds 0 in the last bin, and the
        // open bin's count sits at that index in the second set.
        QCOMPARE(bars->count(), 2);
        QVERIFY(bars->barSets().at(1)->label().contains(e.lastBinName));
        const int bins = bars->barSets().at(0)->count();
        QCOMPARE(bars->barSets().at(0)->at(bins - 1), 0.0);
        // Only the spins chart is required to have stays in its open bin. For the units chart,
        // 20,000 stays may leave it empty.
        QVERIFY(bars->barSets().at(1)->at(bins - 1) > 0 || QString(e.chart) == "unitsChart");
        auto* line = qobject_cast<QXYSeries*>(chart->series().at(1));
        // The exact line has one point per regular bin, which is one fewer than the number of
        // bins.
        QCOMPARE(line->count(), bins - 1);
        QCOMPARE(qobject_cast<QXYSeries*>(chart->series().at(2))->count(), 1);
    }
}

void BatchDialogTest::comparisonTabSortsColoursAndCharts() {
    BatchDialog d(nullptr, 1, 1, true);
    d.show();
    auto* tabs = Find<QTabWidget>(d, "resultTabs");
    // The comparison tab is the last tab.
    tabs->setCurrentIndex(tabs->count() - 1);
    QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("設定比較"));
    auto* table = Find<QTableWidget>(d, "compareTable");
    QCOMPARE(table->rowCount(), 36);
    // Columns 0 and 1 hold the main and sub settings, and each compared figure follows at 2 plus
    // its enum value.
    QCOMPARE(table->columnCount(), 2 + zq::batch::kComparedFigureCount);
    const int units = 2 + static_cast<int>(zq::batch::ComparedFigure::UnitsMean);

    // A click on a column's header sorts by it, and a second click reverses.
    auto* header = table->horizontalHeader();
    // sectionViewportPosition is given in the header's viewport coordinates. That is why the click
    // at the section's centre is sent to the viewport.
    const QPoint at(header->sectionViewportPosition(units) + header->sectionSize(units) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    // The sorted value is read from Qt::UserRole as a double, because the shown text may be
    // rounded.
    auto value = [&](int row) { return table->item(row, units)->data(Qt::UserRole).toDouble(); };
    const double first = value(0), last = value(35);
    // The first click sorts in ascending order.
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
    // A middle row may be bold only when its value ties with the best or the worst.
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
    // The figure combo's indices follow the ComparedFigure enum.
    figure->setCurrentIndex(static_cast<int>(zq::batch::ComparedFigure::SpinsMean));
    QChart* chart = Find<QChartView>(d, "compareChart")->chart();
    QVERIFY(chart->title().contains(figure->currentText()));
    auto* bars = qobject_cast<QBarSeries*>(chart->series().at(0));
    QVERIFY(bars);
    // There is one bar set per main setting, holding six values in sub-setting order. Each value
    // must equal CompareOne's figure for the rule chosen above.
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
    // The largest 64-bit seed checks that the seed keeps every digit in both files.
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
    // The first line is the header, and the second starts with main 2, sub 3, the rule's file name
    // and the seed.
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
    // Each figure in the JSON is an object that carries its unit along with its value.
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
    // The copied table is tab-separated: a header row, then one row per figure, with the simulated
    // value in the second column.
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
    // Both the current height and the minimum size hint, each with the frame added, must fit
    // within 768 pixels.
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
    // A Space key on the focused button clicks it.
    QTest::keyClick(start, Qt::Key_Space);  // started from the keyboard
    QVERIFY(d.running());
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus);
    // Starting disables the focused start button. The focus must move to an enabled widget other
    // than Close, so the Return below reaches neither the close action nor a disabled widget.
    QVERIFY2(focus != Find<QPushButton>(d, "closeButton"), focus->metaObject()->className());
    QVERIFY(focus->isEnabled());
    // A key press where the focus is does not end the window or the job.
    QTest::keyClick(focus, Qt::Key_Return);
    QVERIFY(d.isVisible());
    QVERIFY(d.running());
    QTest::mouseClick(Find<QPushButton>(d, "cancelButton"), Qt::LeftButton);
    QVERIFY(finished.wait(10000));
    // Once the job has ended, the focus returns to the start button.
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
    // qWait runs the event loop, so the queued completion of the closed job is handled here.
    // Taking under a second shows that it did not block, and running staying true shows it did not
    // end the new job.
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
        // processEvents delivers the queued completions between rounds, so stale ones mix with new
        // starts.
        QCoreApplication::processEvents();
    }
    QTRY_VERIFY_WITH_TIMEOUT(!d.running(), 5000);
    QTest::qWait(50);
    QVERIFY(start->isEnabled());
    Find<QSpinBox>(d, "staysSpin")->setValue(2000);
    RunJob(d, 2000, "1");
    // The combos are still on all settings, so the finished job holds all 36 pairs.
    QCOMPARE(d.lastResult()->pairs.size(), std::size_t{36});
    QVERIFY(!d.lastResult()->cancelled);
}

void BatchDialogTest::comparisonTabSavesTheComparisonItShows() {
    BatchDialog d(nullptr, 1, 1, true);
    d.show();
    auto* saveCsv = Find<QPushButton>(d, "saveCsvButton");
    auto* saveJson = Find<QPushButton>(d, "saveJsonButton");
    QVERIFY(!saveCsv->isEnabled());  // no batch result to save on 集計
    d.showComparisonTab();
    // On the comparison tab, both save buttons are enabled before any job has run.
    QVERIFY(saveCsv->isEnabled());  // the comparison needs no job
    QVERIFY(saveJson->isEnabled());
    // The tab shows the other rule, sorted by units per stay, most first.
    Find<QComboBox>(d, "compareRuleCombo")->setCurrentIndex(1);
    auto* table = Find<QTableWidget>(d, "compareTable");
    const int units = 2 + static_cast<int>(zq::batch::ComparedFigure::UnitsMean);
    // The shown order is recorded from the UserRole values of columns 0 and 1, which hold the
    // settings as numbers.
    table->sortByColumn(units, Qt::DescendingOrder);
    QStringList shownPairs;
    for (int r = 0; r < table->rowCount(); ++r)
        shownPairs << QStringLiteral("%1,%2")
                          .arg(table->item(r, 0)->data(Qt::UserRole).toInt())
                          .arg(table->item(r, 1)->data(Qt::UserRole).toInt());

    QTemporaryDir dir;
    const QString csvPath = dir.filePath("comparison.csv");
    AnswerFileDialog(csvPath);
    QTest::mouseClick(saveCsv, Qt::LeftButton);
    QFile csv(csvPath);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    // SkipEmptyParts drops the empty piece left after the final newline, leaving a header plus 36
    // rows.
    QStringList lines = QString::fromUtf8(csv.readAll()).split('\n', Qt::SkipEmptyParts);
    QVERIFY2(lines.at(0).startsWith(QStringLiteral("main,sub,rule,spins_mean,")),
             qPrintable(lines.at(0)));
    QCOMPARE(lines.size(), 1 + 36);
    for (int r = 0; r < 36; ++r) {
        const QStringList cells = lines.at(r + 1).split(',');
        // Each file row must follow the order of the table as sorted on screen, not the order of
        // the pairs.
        QCOMPARE(cells.at(0) + ',' + cells.at(1), shownPairs.at(r));  // in the order shown
        QCOMPARE(cells.at(2), QStringLiteral("first-win"));           // with its rule
    }
    QVERIFY(Find<QLabel>(d, "statusLabel")->text().contains(QStringLiteral("設定比較")));

    const QString jsonPath = dir.filePath("comparison.json");
    AnswerFileDialog(jsonPath);
    QTest::mouseClick(saveJson, Qt::LeftButton);
    QFile json(jsonPath);
    QVERIFY(json.open(QIODevice::ReadOnly));
    const QJsonObject root = QJsonDocument::fromJson(json.readAll()).object();
    // exact_only marks a file that holds exact figures with no simulated ones.
    QCOMPARE(root.value("exact_only").toBool(), true);
    const QJsonArray rows = root.value("rows").toArray();
    QCOMPARE(rows.size(), 36);
    const QJsonObject top = rows.at(0).toObject();
    QCOMPARE(top.value("rule").toString(), QStringLiteral("first-win"));
    QCOMPARE(QStringLiteral("%1,%2").arg(top.value("main").toInt()).arg(top.value("sub").toInt()),
             shownPairs.at(0));
    QCOMPARE(top.value("units_mean").toDouble(),
             table->item(0, units)->data(Qt::UserRole).toDouble());

    // Back on 集計 the buttons are again about the batch's result.
    Find<QTabWidget>(d, "resultTabs")->setCurrentIndex(0);
    QVERIFY(!saveCsv->isEnabled());
}

void BatchDialogTest::colourScaleFollowsDifferencesThatMatterAndExplainsItself() {
    BatchDialog d(nullptr, 1, 1, true);
    d.show();
    d.showComparisonTab();
    auto* table = Find<QTableWidget>(d, "compareTable");
    auto column = [&](zq::batch::ComparedFigure f) { return 2 + static_cast<int>(f); };
    // Mean spins per stay range over 100.47 .. 101.33 under the fall rule,
    // less than 1% apart: no colour (a batch of 100,000 stays cannot tell
    // them apart either).
    for (int r = 0; r < 36; ++r) {
        const QColor c =
            table->item(r, column(zq::batch::ComparedFigure::SpinsMean))->background().color();
        // Every one of the 36 spin-mean cells must stay white.
        QVERIFY2(c == QColor(Qt::white), qPrintable(c.name()));
    }
    // Win shares range from 8% to 31%: far from the median, the colour is
    // full; below it orange (more red than blue), above it blue.
    const int win = column(zq::batch::ComparedFigure::WinSharePct);
    std::vector<double> values;
    for (int r = 0; r < 36; ++r)
        values.push_back(table->item(r, win)->data(Qt::UserRole).toDouble());
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    // With 36 values, the median is the mean of the 18th and 19th sorted values, at indices 17 and
    // 18.
    const double median = (sorted[17] + sorted[18]) / 2;
    QColor fullAbove, fullBelow;
    for (int r = 0; r < 36; ++r) {
        const double v = values[static_cast<std::size_t>(r)];
        const QColor c = table->item(r, win)->background().color();
        // Values within 1% of the median are not checked for a hue.
        if (v > median * 1.01) QVERIFY2(c.blue() > c.red(), qPrintable(c.name()));
        if (v < median * 0.99) QVERIFY2(c.red() > c.blue(), qPrintable(c.name()));
        if (v > median * 1.3) {
            // Every cell more than 30% above the median must share one saturated colour. fullBelow
            // keeps the colour of the last cell found more than 30% below it.
            if (fullAbove.isValid()) QCOMPARE(c, fullAbove);  // saturated: one colour
            fullAbove = c;
        }
        if (v < median * 0.7) fullBelow = c;
        // The tooltip states the difference the colour stands for.
        QVERIFY(table->item(r, win)->toolTip().contains(QStringLiteral("中央値")));
    }
    QVERIFY(fullAbove.isValid() && fullBelow.isValid());
    // The legend shows the scale: its end swatches are the full colours.
    QWidget* legend = Find<QWidget>(d, "scaleLegend");
    QVERIFY(legend->isVisible());
    QList<QLabel*> swatches = legend->findChildren<QLabel*>("scaleSwatch");
    // The five swatches run from the full colour below the median, through white at index 2, to
    // the full colour above it. The first swatch's text contains 以下 and the last one's contains
    // 以上.
    QCOMPARE(swatches.size(), 5);
    QVERIFY(swatches.first()->text().contains(QStringLiteral("以下")));
    QVERIFY(swatches.last()->text().contains(QStringLiteral("以上")));
    QCOMPARE(swatches.first()->palette().color(QPalette::Window), fullBelow);
    QCOMPARE(swatches.last()->palette().color(QPalette::Window), fullAbove);
    QCOMPARE(swatches.at(2)->palette().color(QPalette::Window), QColor(Qt::white));
}

void BatchDialogTest::chartColoursStayApartForColourBlindReaders() {
    BatchDialog d(nullptr, 1, 1, true);
    d.show();
    d.showComparisonTab();
    auto* bars =
        qobject_cast<QBarSeries*>(Find<QChartView>(d, "compareChart")->chart()->series().at(0));
    QVERIFY(bars);
    QList<QColor> colours;
    // The six bar-set colours of the comparison chart are taken before the job. The histogram's
    // colours are taken after it: its two bar sets and the exact line.
    for (QBarSet* set : bars->barSets()) colours << set->color();
    QCOMPARE(colours.size(), 6);
    RunJob(d, 2000, "9");
    QChart* spins = Find<QChartView>(d, "spinsChart")->chart();
    auto* histogram = qobject_cast<QAbstractBarSeries*>(spins->series().at(0));
    const QList<QColor> histogramColours = {
        histogram->barSets().at(0)->color(), histogram->barSets().at(1)->color(),
        qobject_cast<QXYSeries*>(spins->series().at(1))->color()};
    for (Vision vision : {Vision::Normal, Vision::Protan, Vision::Deutan, Vision::Tritan}) {
        for (const QList<QColor>& set : {colours, histogramColours})
            for (int i = 0; i < set.size(); ++i)
                for (int j = i + 1; j < set.size(); ++j) {
                    const double distance = ColourDistance(set[i], set[j], vision);
                    // Every pair within each group must be at least 15 apart under each vision.
                    // The message gives both colours, the vision as its enum number and the
                    // distance.
                    QVERIFY2(distance >= 15, qPrintable(QStringLiteral("%1 and %2 in vision %3: %4")
                                                            .arg(set[i].name(), set[j].name())
                                                            .arg(static_cast<int>(vision))
                                                            .arg(distance)));
                }
    }
}

void BatchDialogTest::chartLabelsAreNotCutAtAnySize() {
    BatchDialog d(nullptr, 1, 1, true);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    RunJob(d, 20000, "5");
    auto* tabs = Find<QTabWidget>(d, "resultTabs");
    // The labels are checked at the window's current size and again at its minimum size hint.
    for (const QSize size : {d.size(), d.minimumSizeHint()}) {
        d.resize(size);
        for (const char* name : {"spinsChart", "unitsChart"}) {
            auto* view = Find<QChartView>(d, name);
            // Each chart view is a tab page of its own, so it is made current before its labels
            // are read.
            tabs->setCurrentWidget(view);
            QTest::qWait(50);  // laid out at the new size
            const QStringList drawn = DrawnLabels(view);
            const QString last =
                QString(name) == "spinsChart" ? QStringLiteral("500超") : QStringLiteral("60以上");
            // The open bin's label must be drawn, and no visible text may end in "...".
            QVERIFY2(drawn.contains(last), qPrintable(drawn.join(u'|')));
            for (const QString& text : drawn)
                QVERIFY2(!text.endsWith(QStringLiteral("...")),
                         qPrintable(QStringLiteral("%1 at %2x%3: %4")
                                        .arg(name)
                                        .arg(size.width())
                                        .arg(size.height())
                                        .arg(text)));
        }
    }
}

void BatchDialogTest::fieldsAreNamedForScreenReadersInReadingOrder() {
    BatchDialog d(nullptr, 1, 1, true);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    d.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    // A list is announced by its label (a screen reader on Linux takes a
    // list's name from its current item and its label from the relation).
    for (QComboBox* combo : d.findChildren<QComboBox*>()) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(combo);
        const auto labels = iface->relations(QAccessible::Label);
        // Every combo box must have a Label relation whose first label has a non-empty name.
        QVERIFY2(!labels.isEmpty(), qPrintable(combo->objectName()));
        QVERIFY2(!labels.first().first->text(QAccessible::Name).isEmpty(),
                 qPrintable(combo->objectName()));
    }
    // Every other field has a name of its own.
    QStringList names;
    for (QWidget* w : d.findChildren<QWidget*>()) {
        if (!qobject_cast<QSpinBox*>(w) && !qobject_cast<QLineEdit*>(w) &&
            !qobject_cast<QCheckBox*>(w) && !qobject_cast<QProgressBar*>(w))
            continue;
        // A spin box holds a QLineEdit of its own. That editor is skipped, since the spin box
        // itself carries the name.
        if (qobject_cast<QSpinBox*>(w->parentWidget())) continue;  // the box's own editor
        const QString name = QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
        QVERIFY2(!name.isEmpty(), qPrintable(w->objectName()));
        // Names must also be unique, so that no two fields are announced alike.
        QVERIFY2(!names.contains(name), qPrintable(name));
        names << name;
    }
    // The progress bar speaks in percent.
    RunJob(d, 2000, "4");
    QAccessibleValueInterface* value =
        QAccessible::queryAccessibleInterface(Find<QProgressBar>(d, "progressBar"))
            ->valueInterface();
    QVERIFY(value);
    // After a finished job, the bar reports 100 out of a maximum of 100.
    QCOMPARE(value->maximumValue().toInt(), 100);
    QCOMPARE(value->currentValue().toInt(), 100);

    // Tab goes through the choices in reading order: across each row of the
    // form, then down (滞在数 before 転落するまで続行), then the buttons.
    const QStringList expected = {"mainCombo",   "subCombo",       "staysSpin",  "seedEdit",
                                  "threadsSpin", "untilFallCheck", "startButton"};
    Find<QComboBox>(d, "mainCombo")->setFocus();
    QStringList order = {"mainCombo"};
    // Tab is pressed six times from mainCombo, and each widget that gets the focus is recorded by
    // its object name.
    for (int i = 1; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        // A spin box's editor has the focus on its behalf.
        if (qobject_cast<QSpinBox*>(focus->parentWidget())) focus = focus->parentWidget();
        order << focus->objectName();
    }
    QCOMPARE(order, expected);
}

void BatchDialogTest::numberFieldsTakeFullWidthDigits_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("throughInputMethod");
    QTest::addColumn<QString>("expected");  // the value the field then holds
    QTest::newRow("full-width stays typed key by key") << "staysSpin"
                                                       << "２０００" << false << "2000";
    QTest::newRow("full-width stays from an input method") << "staysSpin"
                                                           << "２０００" << true << "2000";
    QTest::newRow("stays grouped by an ideographic comma") << "staysSpin"
                                                           << "３、０００" << false << "3000";
    QTest::newRow("stays grouped by a full-width comma, committed at once")
        << "staysSpin"
        << "１２，５００" << true << "12500";
    QTest::newRow("stays grouped by an ideographic space") << "staysSpin"
                                                           << "４　０００" << true << "4000";
    // 、 between 12 and 34 does not group three digits, so the input is refused. The spin box then
    // holds 100000, as the expected value shows.
    QTest::newRow("a comma that is no grouping is refused") << "staysSpin"
                                                            << "１２、３４" << true << "100000";
    QTest::newRow("full-width threads") << "threadsSpin"
                                        << "１" << false << "1";
    QTest::newRow("full-width seed") << "seedEdit"
                                     << "１２３４５" << false << "12345";
    QTest::newRow("a seed from an input method with an ideographic space")
        << "seedEdit"
        << "　９８７６" << true << "9876";
    QTest::newRow("letters stay out of the seed") << "seedEdit"
                                                  << "１ａ" << false << "1";
}

void BatchDialogTest::numberFieldsTakeFullWidthDigits() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(bool, throughInputMethod);
    QFETCH(QString, expected);
    BatchDialog d(nullptr, 1, 1, true);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QWidget* widget = Find<QWidget>(d, field.toLatin1().constData());
    QLineEdit* edit = qobject_cast<QLineEdit*>(widget);
    // For a spin box, the text goes to its inner line edit.
    if (!edit) edit = widget->findChild<QLineEdit*>();
    QVERIFY(edit);
    widget->setFocus();
    edit->selectAll();
    // Selecting all and then Delete empties the field before the typing.
    QTest::keyClick(edit, Qt::Key_Delete);
    if (throughInputMethod) {
        // The commit string arrives in one event, as an input method delivers a finished word.
        QInputMethodEvent commit;
        commit.setCommitString(typed);
        QApplication::sendEvent(edit, &commit);
    } else {
        TypeText(edit, typed);
    }
    // Leaving the field with Tab ends the editing, so a spin box interprets its text before the
    // value is read.
    QTest::keyClick(edit, Qt::Key_Tab);  // leaves the field, as a user goes on
    if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
        QCOMPARE(QString::number(spin->value()), expected);
    } else {
        QCOMPARE(edit->text(), expected);
    }
    // The job takes what the fields hold.
    QSignalSpy finished(&d, &BatchDialog::jobFinished);
    // Stays are capped at 5000 to keep the job short. The capped value has already been checked
    // above.
    Find<QSpinBox>(d, "staysSpin")
        ->setValue(std::min(Find<QSpinBox>(d, "staysSpin")->value(), 5000));
    QTest::mouseClick(Find<QPushButton>(d, "startButton"), Qt::LeftButton);
    QVERIFY(finished.wait(20000));
    // The seed and thread count are checked through lastJob, since a job only shows what it took
    // from the fields.
    if (field == "seedEdit") QCOMPARE(QString::number(d.lastJob().seed), expected);
    if (field == "threadsSpin") QCOMPARE(QString::number(d.lastJob().threads), expected);
}

// QTEST_MAIN builds the application object and runs every private slot. The .moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(BatchDialogTest)
#include "batch_dialog_test.moc"
