/*
 * A non-modal dialog that runs a batch simulation in the background and shows what it found: a
 * JobForm builds the job, a JobRunner runs it and reports progress and the end by signal, and each
 * finished pair is turned into a PairReport for the figures table and two histogram charts. A
 * fourth tab compares settings apart from any run. start, showProgress and finish follow the
 * runner, keeping the inputs disabled while it runs; result_ and resultJob_ hold the last finished
 * result and its job, so switching pairs and saving use them even after the form has changed.
 */
#include "batchui/batch_dialog.h"

#include <QApplication>
#include <QChartView>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "batch/report.h"
#include "batchui/comparison_page.h"
#include "batchui/display_text.h"
#include "batchui/figures_page.h"
#include "batchui/histogram_chart.h"
#include "batchui/job_form.h"
#include "batchui/job_runner.h"
#include "batchui/report_files.h"
#include "batchui/table_text.h"

namespace zq::batchui {

BatchDialog::BatchDialog(QWidget* parent, int mainSetting, int subSetting, bool untilFall)
    : QDialog(parent), runner_(new JobRunner(this)) {
    setWindowTitle(QStringLiteral("一括シミュレーション"));
    setModal(false);
    setSizeGripEnabled(true);

    form_ = new JobForm(this, mainSetting, subSetting, untilFall);

    startButton_ = new QPushButton(QStringLiteral("開始(&S)"), this);
    startButton_->setObjectName("startButton");
    startButton_->setDefault(true);
    cancelButton_ = new QPushButton(QStringLiteral("中止(&C)"), this);
    cancelButton_->setObjectName("cancelButton");
    // Enabled only while a job runs (setInputsEnabled).
    cancelButton_->setEnabled(false);
    saveCsvButton_ = new QPushButton(QStringLiteral("CSV 保存…"), this);
    saveCsvButton_->setObjectName("saveCsvButton");
    saveJsonButton_ = new QPushButton(QStringLiteral("JSON 保存…"), this);
    saveJsonButton_->setObjectName("saveJsonButton");
    copyButton_ = new QPushButton(QStringLiteral("表をコピー"), this);
    copyButton_->setObjectName("copyButton");
    copyButton_->setToolTip(QStringLiteral("表示中の表をタブ区切りでクリップボードへ"));
    auto* closeButton = new QPushButton(QStringLiteral("閉じる"), this);
    closeButton->setObjectName("closeButton");
    // So that a focused 閉じる does not take the Enter key from 開始.
    closeButton->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(startButton_);
    buttons->addWidget(cancelButton_);
    buttons->addSpacing(12);
    buttons->addWidget(saveCsvButton_);
    buttons->addWidget(saveJsonButton_);
    buttons->addWidget(copyButton_);
    buttons->addStretch();
    buttons->addWidget(closeButton);

    progressBar_ = new QProgressBar(this);
    progressBar_->setObjectName("progressBar");
    progressBar_->setAccessibleName(QStringLiteral("進行状況"));
    // In whole percent, so that a screen reader's value is the percentage.
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    progressBar_->setFormat(QStringLiteral("%p%"));
    statusLabel_ = new QLabel(this);
    statusLabel_->setObjectName("statusLabel");
    statusLabel_->setWordWrap(true);

    pairCombo_ = new QComboBox(this);
    pairCombo_->setObjectName("pairCombo");
    pairCombo_->setAccessibleName(QStringLiteral("表示する設定"));
    // Enabled by finish once a result holds more than one pair.
    pairCombo_->setEnabled(false);
    auto* pairLabel = new QLabel(QStringLiteral("表示する設定(&P)"), this);
    pairLabel->setBuddy(pairCombo_);
    auto* pairRow = new QHBoxLayout;
    pairRow->addWidget(pairLabel);
    pairRow->addWidget(pairCombo_, 1);

    figuresPage_ = new FiguresPage(this);
    spinsChart_ = new QChartView(this);
    spinsChart_->setObjectName("spinsChart");
    spinsChart_->setAccessibleName(QStringLiteral("滞在ゲーム数の分布"));
    spinsChart_->setRenderHint(QPainter::Antialiasing);
    unitsChart_ = new QChartView(this);
    unitsChart_->setObjectName("unitsChart");
    unitsChart_->setAccessibleName(QStringLiteral("ゼル連数の分布"));
    unitsChart_->setRenderHint(QPainter::Antialiasing);
    // Wide enough for the legends' four entries in one row, uncut.
    for (QChartView* view : {spinsChart_, unitsChart_}) view->setMinimumWidth(640);
    comparisonPage_ = new ComparisonPage(this);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName("resultTabs");
    tabs_->addTab(figuresPage_, QStringLiteral("集計"));
    tabs_->addTab(spinsChart_, QStringLiteral("滞在ゲーム数の分布"));
    tabs_->addTab(unitsChart_, QStringLiteral("ゼル連数の分布"));
    tabs_->addTab(comparisonPage_, QStringLiteral("設定比較"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(form_);
    layout->addLayout(buttons);
    layout->addWidget(progressBar_);
    layout->addWidget(statusLabel_);
    layout->addLayout(pairRow);
    layout->addWidget(tabs_, 1);
    // Uses this class's own sizeHint, at least 760 x 660.
    resize(sizeHint());
    // No result yet and the figures tab in view, so both save buttons start disabled.
    updateSaveButtons();

    connect(runner_, &JobRunner::progressed, this, &BatchDialog::showProgress);
    connect(runner_, &JobRunner::finished, this, &BatchDialog::finish);
    connect(startButton_, &QPushButton::clicked, this, &BatchDialog::start);
    connect(cancelButton_, &QPushButton::clicked, this, &BatchDialog::cancel);
    connect(closeButton, &QPushButton::clicked, this, &BatchDialog::close);
    connect(saveCsvButton_, &QPushButton::clicked, this, [this] { saveAs(false); });
    connect(saveJsonButton_, &QPushButton::clicked, this, [this] { saveAs(true); });
    connect(copyButton_, &QPushButton::clicked, this, &BatchDialog::copyTable);
    // finish blocks this signal while it refills the list and calls showPair itself.
    connect(pairCombo_, &QComboBox::currentIndexChanged, this, &BatchDialog::showPair);
    // What the save buttons save depends on the tab, so they are re-evaluated on every switch.
    connect(tabs_, &QTabWidget::currentChanged, this, &BatchDialog::updateSaveButtons);
}

// The runner, a child, cancels and waits for a running job.
BatchDialog::~BatchDialog() = default;

QSize BatchDialog::sizeHint() const {
    // Room for the charts and a good part of the comparison table, and
    // beside the main window on a 1366 x 768 screen; the layout's own hint
    // would leave the tables a few rows high.
    return QDialog::sizeHint().expandedTo(QSize(760, 660));
}

bool BatchDialog::running() const {
    return runner_->running();
}

void BatchDialog::showComparisonTab() {
    tabs_->setCurrentIndex(tabs_->indexOf(comparisonPage_));
}

void BatchDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // grown_ limits the regrowth to the first show; later shows keep the size the user left.
    if (grown_) return;
    grown_ = true;
    // Whoever placed the window may have sized it to its layout's hint, cut
    // to a share of the screen (adjustSize()): the first time it is shown it
    // takes its own height again as far as the screen below it allows,
    // keeping the frame's room (the owner's frame as its measure).
    const QScreen* s = screen();
    if (!s || height() >= sizeHint().height()) return;
    const QWidget* owner = parentWidget() ? parentWidget()->window() : this;
    const int frame = owner->frameGeometry().height() - owner->height();
    // From the dialog's top to the bottom of the screen's free area, less the frame: bottom 767,
    // top 100 and frame 30 give 768 - 100 - 30 = 638.
    const int room = s->availableGeometry().bottom() + 1 - frameGeometry().top() - frame;
    // Never shrinks and never passes the hint: with a hint of 660, height 500 and room 638, the
    // new height is min(660, max(500, 638)) = 638.
    resize(width(), std::min(sizeHint().height(), std::max(height(), room)));
}

void BatchDialog::closeEvent(QCloseEvent* event) {
    runner_->stop();  // what was completed is there when the dialog is shown again
    QDialog::closeEvent(event);
}

void BatchDialog::reject() {
    // Escape goes through reject rather than closeEvent, so the runner is stopped here as well.
    runner_->stop();
    QDialog::reject();
}

void BatchDialog::setInputsEnabled(bool enabled) {
    form_->setEnabled(enabled);
    startButton_->setEnabled(enabled);
    // Cancel is enabled exactly while the other inputs are not.
    cancelButton_->setEnabled(!enabled);
    updateSaveButtons();
}

bool BatchDialog::comparisonShown() const {
    return tabs_->currentWidget() == comparisonPage_;
}

void BatchDialog::updateSaveButtons() {
    // The comparison can be saved at any time; a result once its job is over.
    const bool comparison = comparisonShown();
    // result_ counts only when no job is running, so a result is never saved while the next job is
    // on its way.
    const bool can = comparison || (!running() && result_);
    const QString tip = comparison ? QStringLiteral("表示中の設定比較 (滞在の終わりを含む) を保存")
                                   : QStringLiteral("一括シミュレーションの結果を保存");
    for (QPushButton* button : {saveCsvButton_, saveJsonButton_}) {
        button->setEnabled(can);
        button->setToolTip(tip);
    }
}

void BatchDialog::start() {
    if (running()) return;
    QString error;
    const std::optional<batch::Job> job = form_->job(&error);
    // An invalid form gives no job, and its message goes to the status line.
    if (!job) {
        statusLabel_->setText(error);
        return;
    }
    job_ = *job;
    // Progress counts stays over every pair of the job.
    total_ = job_.staysPerPair * job_.pairs.size();
    // Start is about to be disabled: keep the keyboard focus on something
    // that cannot end or change anything (not on 閉じる).
    tabs_->tabBar()->setFocus(Qt::OtherFocusReason);
    runner_->start(job_);
    setInputsEnabled(false);
    // Resets the bar and the status line for the new job.
    showProgress(0);
}

void BatchDialog::cancel() {
    if (!running()) return;
    runner_->cancel();
    // Disabled at once so the request is not repeated; setInputsEnabled(true) in finish leaves it
    // disabled.
    cancelButton_->setEnabled(false);
    statusLabel_->setText(QStringLiteral("中止しています…"));
}

void BatchDialog::showProgress(std::uint64_t done) {
    // Whole percent by integer division: 333,333 of 1,000,000 stays shows 33; a total of 0 shows
    // 0.
    progressBar_->setValue(static_cast<int>(total_ ? done * 100 / total_ : 0));
    // After a cancel request the status keeps 中止しています… instead of the running count.
    if (!runner_->cancelRequested())
        statusLabel_->setText(
            QStringLiteral("実行中: %1 / %2 滞在").arg(GroupedCount(done), GroupedCount(total_)));
}

void BatchDialog::finish() {
    std::unique_ptr<batch::BatchResult> result = runner_->takeResult();
    // No result means the job failed: the previous result_ and its pair list stay as they were,
    // and jobFinished is sent with true.
    if (!result) {
        setInputsEnabled(true);
        startButton_->setFocus(Qt::OtherFocusReason);
        warn(QStringLiteral("実行できませんでした: %1").arg(runner_->failure()), "failureMessage");
        emit jobFinished(true);
        return;
    }
    result_ = std::move(result);
    // A copy of the job the result belongs to, used for its reports and file output however the
    // form changes later.
    resultJob_ = job_;
    setInputsEnabled(true);
    startButton_->setFocus(Qt::OtherFocusReason);
    // On a cancelled job this is below total_, so the bar ends short of 100 %.
    const std::uint64_t done = runner_->staysDone();
    progressBar_->setValue(static_cast<int>(total_ ? done * 100 / total_ : 0));
    statusLabel_->setText(
        (result_->cancelled ? QStringLiteral("中止しました: 完了した %1 / %2 滞在の結果です")
                            : QStringLiteral("完了: %1 / %2 滞在"))
            .arg(GroupedCount(done), GroupedCount(total_)) +
        QStringLiteral(" (%1、シード %2)").arg(RuleText(resultJob_.rule)).arg(resultJob_.seed));

    // Without the blocker, clear and addItem would call showPair with -1 and 0 while the list is
    // rebuilt.
    const QSignalBlocker block(pairCombo_);
    pairCombo_->clear();
    for (const auto& p : result_->pairs)
        pairCombo_->addItem(QStringLiteral("メイン %1 / サブ %2  (%3 滞在)")
                                .arg(SettingName(p.mainSetting), SettingName(p.subSetting),
                                     GroupedCount(p.tally.stays)));
    pairCombo_->setEnabled(result_->pairs.size() > 1);
    pairCombo_->setCurrentIndex(0);
    showPair(0);
    emit jobFinished(result_->cancelled);
}

void BatchDialog::showPair(int index) {
    // Guards against an empty combo's index -1 and against no result yet.
    if (!result_ || index < 0 || index >= static_cast<int>(result_->pairs.size())) return;
    // The report is built again each time a pair is shown, under the rule of the finished job.
    const batch::PairReport r =
        batch::MakePairReport(result_->pairs[static_cast<std::size_t>(index)], resultJob_.rule);
    figuresPage_->showPair(r);
    ShowChart(spinsChart_, SpinsChart(r));
    ShowChart(unitsChart_, UnitsChart(r));
}

void BatchDialog::saveAs(bool json) {
    // What the tab in view shows: the comparison there, the batch's result elsewhere.
    const bool comparison = comparisonShown();
    if (!comparison && !result_) return;
    const FileFormat format = json ? FileFormat::Json : FileFormat::Csv;
    // The comparison page's rule names its default file and its status text; a batch result's rule
    // lives in resultJob_.
    const batch::Rule rule = comparisonPage_->rule();
    const QString path = AskSavePath(
        this, format,
        comparison ? QStringLiteral("comparison-%1").arg(FromView(batch::RuleName(rule)))
                   : QStringLiteral("batch"));
    // An empty path means the file dialog was cancelled, and nothing is written.
    if (path.isEmpty()) return;
    const std::string text = comparison ? ComparisonText(comparisonPage_->shownRows(), format)
                                        : BatchReportText(resultJob_, *result_, format);
    QString error;
    if (WriteTextFile(path, text, &error)) {
        statusLabel_->setText(
            comparison
                ? QStringLiteral("設定比較 (%1) を保存しました: %2").arg(RuleText(rule), path)
                : QStringLiteral("保存しました: %1").arg(path));
        return;
    }
    warn(QStringLiteral("保存できませんでした: %1\n%2").arg(path, error), "saveFailedMessage");
}

void BatchDialog::warn(const QString& message, const char* name) {
    statusLabel_->setText(message);
    // Window-modal and not waited for: the rest of the program goes on.
    auto* box =
        new QMessageBox(QMessageBox::Warning, windowTitle(), message, QMessageBox::Ok, this);
    box->setObjectName(name);
    // Deletes itself once closed; open returns at once.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void BatchDialog::copyTable() {
    // The table of the tab in view: the comparison there, the figures elsewhere.
    const QTableWidget* table = tabs_->currentWidget() == comparisonPage_ ? comparisonPage_->table()
                                                                          : figuresPage_->table();
    QApplication::clipboard()->setText(TabSeparated(*table));
    statusLabel_->setText(QStringLiteral("表をコピーしました (%1 行)").arg(table->rowCount()));
}

}  // namespace zq::batchui
