#pragma once
// 一括シミュレーション: many stays at once, in a window of its own.
//
// Takes the same choices as the zqsim-batch command (main and sub board
// setting or all of them, the rule, the number of stays, the seed and the
// threads), runs the job on a worker thread while the rest of the program
// stays usable, shows its progress with a working Cancel, and then the
// figures of the chosen pair beside their exact values and the two
// histograms (spins per stay, streak units per stay) as charts. A cancelled
// job shows what it completed; a job that fails (no memory, no threads)
// says so and leaves the window usable. The results can be saved as CSV or
// JSON, in the formats of the command, and the shown table copied. On the
// 設定比較 tab, saving saves the comparison shown, as the command's
// --exact-only output, with its rule on every row.
//
// The 設定比較 tab shows the exact figures of all 36 pairs under either rule,
// sortable, coloured from the lowest to the highest value of each column,
// with a chart of one figure for the six main against the six sub settings.
//
// Opening it from a menu of the main window (non-modal):
//
//   auto* dialog = new zq::batchui::BatchDialog(this, mainSetting, subSetting, untilFall);
//   dialog->setAttribute(Qt::WA_DeleteOnClose);
//   dialog->show();
//
// Closing the dialog while a job runs cancels the job and waits for the
// blocks in progress (a few milliseconds); the dialog can be shown and used
// again. Destroying it does the same.

#include <QDialog>
#include <cstdint>
#include <memory>

#include "batch/batch.h"

class QChartView;
class QLabel;
class QProgressBar;
class QPushButton;
class QComboBox;
class QTabWidget;

namespace zq::batchui {

class ComparisonPage;
class FiguresPage;
class JobForm;
class JobRunner;

class BatchDialog : public QDialog {
    Q_OBJECT

  public:
    // mainSetting and subSetting: 1..6 (設定１..設定６), the main window's
    // current settings; a value outside 1..6 selects 設定１. untilFall: the
    // main window's "転落するまで続行".
    BatchDialog(QWidget* parent, int mainSetting, int subSetting, bool untilFall);
    ~BatchDialog() override;

    QSize sizeHint() const override;
    bool running() const;
    // The last finished (or cancelled) job and its result; null before the first.
    const batch::BatchResult* lastResult() const { return result_.get(); }
    const batch::Job& lastJob() const { return resultJob_; }

    // Brings the 設定比較 tab (the exact figures of all pairs) to the front.
    void showComparisonTab();

  signals:
    // A job has ended: its figures are shown (cancelled when Cancel cut it
    // short), or it failed and the message says why (cancelled is then true).
    void jobFinished(bool cancelled);

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

  private:
    void start();
    void cancel();
    void showProgress(std::uint64_t done);
    void finish();
    void showPair(int index);
    void setInputsEnabled(bool enabled);
    bool comparisonShown() const;
    void updateSaveButtons();
    void saveAs(bool json);
    void copyTable();
    // The message in the status line and in a message box named `name`.
    void warn(const QString& message, const char* name);

    JobForm* form_;
    QPushButton* startButton_;
    QPushButton* cancelButton_;
    QPushButton* saveCsvButton_;
    QPushButton* saveJsonButton_;
    QPushButton* copyButton_;
    QProgressBar* progressBar_;
    QLabel* statusLabel_;
    QComboBox* pairCombo_;
    QTabWidget* tabs_;
    FiguresPage* figuresPage_;
    QChartView* spinsChart_;
    QChartView* unitsChart_;
    ComparisonPage* comparisonPage_;

    bool grown_ = false;  // took its own height at the first show
    JobRunner* runner_;
    batch::Job job_;  // the job running, or the last one
    std::uint64_t total_ = 0;
    std::unique_ptr<batch::BatchResult> result_;
    batch::Job resultJob_;
};

}  // namespace zq::batchui
