// The batch window when its job fails inside a worker thread (memory runs
// out): a message, the inputs back, and the window goes on to run the next
// job. A program of its own, because it replaces the global allocator.
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include "batchui/batch_dialog.h"
#include "failing_allocations.h"

using zq::batchui::BatchDialog;

class BatchDialogFailureTest : public QObject {
    Q_OBJECT

  private slots:
    void aFailingWorkerEndsInAMessageAndTheWindowGoesOn();
};

void BatchDialogFailureTest::aFailingWorkerEndsInAMessageAndTheWindowGoesOn() {
    BatchDialog d(nullptr, 1, 1, true);
    d.show();
    d.findChild<QSpinBox*>("staysSpin")->setValue(50000);
    d.findChild<QLineEdit*>("seedEdit")->setText("3");
    auto* start = d.findChild<QPushButton*>("startButton");
    QSignalSpy finished(&d, &BatchDialog::jobFinished);
    {
        // The job's own tally (one pair) goes through; the workers' fail.
        const failing_allocations::FailWorkerAllocations fail(1);
        QTest::mouseClick(start, Qt::LeftButton);
        QVERIFY(finished.wait(20000));
    }
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    QVERIFY(!d.running());
    QVERIFY(start->isEnabled());
    QVERIFY(!d.lastResult());
    const QString status = d.findChild<QLabel*>("statusLabel")->text();
    QVERIFY2(status.contains(QStringLiteral("メモリが足りません")), qPrintable(status));
    auto* box = d.findChild<QMessageBox*>("failureMessage");
    QVERIFY(box);
    QVERIFY(box->isVisible());
    box->accept();

    QTest::mouseClick(start, Qt::LeftButton);
    QVERIFY(finished.wait(20000));
    QVERIFY(d.lastResult());
    QCOMPARE(d.lastResult()->pairs.at(0).tally.stays, 50000u);
}

QTEST_MAIN(BatchDialogFailureTest)
#include "batch_dialog_failure_test.moc"
