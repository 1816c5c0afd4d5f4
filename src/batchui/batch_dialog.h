#pragma once
// 一括シミュレーション: many stays at once, in a window of its own.
//
// Takes the same choices as the zqsim-batch command (main and sub board
// setting or all of them, the rule, the number of stays, the seed and the
// threads), runs the job on a worker thread while the rest of the program
// stays usable, shows its progress with a working Cancel, and then the
// figures of the chosen pair beside their exact values and the two
// histograms (spins per stay, streak units per stay) as charts. A cancelled
// job shows what it completed.
//
// Opening it from a menu of the main window (non-modal; it deletes itself when
// closed):
//
//   auto* dialog = new zq::BatchDialog(this, engine.form.Combo1.Index() + 1,
//                                      engine.form.Combo2.Index() + 1,
//                                      engine.form.Check3.Checked());
//   dialog->setAttribute(Qt::WA_DeleteOnClose);
//   dialog->show();
//
// Closing or destroying the dialog while a job runs cancels the job and waits
// for the blocks in progress (a few milliseconds).

#include <QDialog>
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "batch/batch.h"

class QCheckBox;
class QChartView;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTimer;

namespace zq {

class BatchDialog : public QDialog {
    Q_OBJECT

  public:
    // mainSetting and subSetting: 1..6 (設定１..設定６), the main window's
    // current settings (Combo1/Combo2 index + 1); a value outside 1..6 selects
    // 設定１. untilFall: the main window's "転落するまで続行" (Check3).
    BatchDialog(QWidget* parent, int mainSetting, int subSetting, bool untilFall);
    ~BatchDialog() override;

    bool running() const { return worker_.joinable(); }
    // The last finished (or cancelled) job, null before the first.
    const batch::BatchResult* lastResult() const { return result_.get(); }

  signals:
    // A job has ended and its figures are shown; cancelled when Cancel cut it
    // short.
    void jobFinished(bool cancelled);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

  private:
    void start();
    void cancel();
    void updateProgress();
    void workerDone();
    void finish();
    void showPair(int index);
    void stopWorker();
    void setInputsEnabled(bool enabled);

    QComboBox* mainCombo_;
    QComboBox* subCombo_;
    QCheckBox* untilFallCheck_;
    QSpinBox* staysSpin_;
    QLineEdit* seedEdit_;
    QSpinBox* threadsSpin_;
    QPushButton* startButton_;
    QPushButton* cancelButton_;
    QProgressBar* progressBar_;
    QLabel* statusLabel_;
    QComboBox* pairCombo_;
    QTableWidget* table_;
    QChartView* spinsChart_;
    QChartView* unitsChart_;
    QTimer* progressTimer_;

    // The running job: the worker writes pending_ and then posts workerDone.
    std::thread worker_;
    std::unique_ptr<batch::Control> control_;
    std::unique_ptr<batch::BatchResult> pending_;
    std::string pendingError_;
    batch::Job job_;
    std::uint64_t total_ = 0;
    std::unique_ptr<batch::BatchResult> result_;
    batch::Rule resultRule_ = batch::Rule::UntilFall;
};

}  // namespace zq
