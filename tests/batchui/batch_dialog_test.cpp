// The batch window: its defaults, a whole job, and Cancel in the middle of a
// long one while the event loop keeps running.
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "batchui/batch_dialog.h"

using zq::BatchDialog;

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

}  // namespace

class BatchDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void takesTheSettingsItIsOpenedWith_data();
    void takesTheSettingsItIsOpenedWith();
    void aWholeJobShowsFiguresBesideExactValuesAndCharts();
    void cancelStopsALongJobAndShowsWhatItCompleted();
    void closingDuringAJobCancelsIt();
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
        QCOMPARE(chart->series().size(), 2);  // simulated bars, exact line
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
    QTRY_VERIFY_WITH_TIMEOUT(Find<QProgressBar>(d, "progressBar")->value() > 0, 20000);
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

QTEST_MAIN(BatchDialogTest)
#include "batch_dialog_test.moc"
