#include "batchui/batch_dialog.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "batch/report.h"
#include "engine/random.h"

namespace zq {
namespace {

constexpr int kAllIndex = kSettingCount;  // the entry after 設定６
constexpr int kMaxStaysInWindow = 100'000'000;

const char* const kSettingNames[] = {"設定１", "設定２", "設定３", "設定４", "設定５", "設定６"};

QComboBox* SettingCombo(QWidget* parent, const char* name, int setting) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    for (const char* s : kSettingNames) combo->addItem(QString::fromUtf8(s));
    combo->addItem(QStringLiteral("全設定"));
    combo->setCurrentIndex(setting >= 1 && setting <= kSettingCount ? setting - 1 : 0);
    return combo;
}

std::vector<int> Chosen(const QComboBox* combo) {
    if (combo->currentIndex() == kAllIndex) return {1, 2, 3, 4, 5, 6};
    return {combo->currentIndex() + 1};
}

QString Number(double v, int decimals) {
    return std::isfinite(v) ? QString::number(v, 'f', decimals) : QStringLiteral("-");
}

QString GroupedCount(std::uint64_t n) {
    QString digits = QString::number(n);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(i, u',');
    return digits;
}

// Bars of the simulated shares with the exact shares as a line over them.
QChart* HistogramChart(const QString& title, const std::vector<batch::HistogramBin>& bins) {
    auto* chart = new QChart;
    chart->setTitle(title);
    auto* set = new QBarSet(QStringLiteral("シミュレーション"));
    auto* exact = new QLineSeries;
    exact->setName(QStringLiteral("理論値"));
    QStringList categories;
    double top = 0;
    for (std::size_t i = 0; i < bins.size(); ++i) {
        const double share = std::isfinite(bins[i].share) ? bins[i].share * 100 : 0;
        *set << share;
        exact->append(static_cast<double>(i), bins[i].exactShare * 100);
        top = std::max({top, share, bins[i].exactShare * 100});
        categories << QString::fromStdString(bins[i].label);
    }
    auto* bars = new QBarSeries;
    bars->append(set);
    bars->setBarWidth(1.0);
    chart->addSeries(bars);
    chart->addSeries(exact);
    auto* x = new QBarCategoryAxis;
    x->append(categories);
    x->setLabelsAngle(-90);
    x->setTruncateLabels(false);
    auto* y = new QValueAxis;
    y->setRange(0, top > 0 ? top * 1.08 : 1);
    y->setLabelFormat(QStringLiteral("%.1f%%"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    for (QAbstractSeries* s :
         {static_cast<QAbstractSeries*>(bars), static_cast<QAbstractSeries*>(exact)}) {
        s->attachAxis(x);
        s->attachAxis(y);
    }
    chart->legend()->setAlignment(Qt::AlignBottom);
    return chart;
}

}  // namespace

BatchDialog::BatchDialog(QWidget* parent, int mainSetting, int subSetting, bool untilFall)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("一括シミュレーション"));
    setModal(false);
    setSizeGripEnabled(true);

    mainCombo_ = SettingCombo(this, "mainCombo", mainSetting);
    subCombo_ = SettingCombo(this, "subCombo", subSetting);
    untilFallCheck_ = new QCheckBox(QStringLiteral("転落するまで続行"), this);
    untilFallCheck_->setObjectName("untilFallCheck");
    untilFallCheck_->setChecked(untilFall);
    staysSpin_ = new QSpinBox(this);
    staysSpin_->setObjectName("staysSpin");
    staysSpin_->setRange(1, kMaxStaysInWindow);
    staysSpin_->setGroupSeparatorShown(true);
    staysSpin_->setValue(100000);
    seedEdit_ = new QLineEdit(QString::number(EntropySeed()), this);
    seedEdit_->setObjectName("seedEdit");
    seedEdit_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,20}")), this));
    seedEdit_->setToolTip(QStringLiteral("同じシードなら、スレッド数によらず同じ結果になります"));
    threadsSpin_ = new QSpinBox(this);
    threadsSpin_->setObjectName("threadsSpin");
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    threadsSpin_->setRange(1, static_cast<int>(std::min(batch::kMaxThreads, hardware * 4)));
    threadsSpin_->setValue(static_cast<int>(std::min(batch::kMaxThreads, hardware)));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("メイン基板設定"), mainCombo_);
    form->addRow(QStringLiteral("サブ基板設定"), subCombo_);
    form->addRow(QString(), untilFallCheck_);
    form->addRow(QStringLiteral("滞在数 (設定ごと)"), staysSpin_);
    form->addRow(QStringLiteral("シード"), seedEdit_);
    form->addRow(QStringLiteral("スレッド数"), threadsSpin_);

    startButton_ = new QPushButton(QStringLiteral("開始(&S)"), this);
    startButton_->setObjectName("startButton");
    startButton_->setDefault(true);
    cancelButton_ = new QPushButton(QStringLiteral("中止(&C)"), this);
    cancelButton_->setObjectName("cancelButton");
    cancelButton_->setEnabled(false);
    auto* closeButton = new QPushButton(QStringLiteral("閉じる"), this);
    closeButton->setObjectName("closeButton");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(startButton_);
    buttons->addWidget(cancelButton_);
    buttons->addStretch();
    buttons->addWidget(closeButton);

    progressBar_ = new QProgressBar(this);
    progressBar_->setObjectName("progressBar");
    progressBar_->setRange(0, 1000);
    progressBar_->setValue(0);
    progressBar_->setFormat(QStringLiteral("%p%"));
    statusLabel_ = new QLabel(this);
    statusLabel_->setObjectName("statusLabel");
    statusLabel_->setWordWrap(true);

    pairCombo_ = new QComboBox(this);
    pairCombo_->setObjectName("pairCombo");
    pairCombo_->setEnabled(false);
    auto* pairRow = new QHBoxLayout;
    pairRow->addWidget(new QLabel(QStringLiteral("表示する設定"), this));
    pairRow->addWidget(pairCombo_, 1);

    table_ = new QTableWidget(0, 5, this);
    table_->setObjectName("resultTable");
    table_->setHorizontalHeaderLabels({QStringLiteral("項目"), QStringLiteral("シミュレーション"),
                                       QStringLiteral("95%信頼区間"), QStringLiteral("理論値"),
                                       QString()});
    table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < 5; ++c)
        table_->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    table_->verticalHeader()->setVisible(false);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* note = new QLabel(
        QStringLiteral("＊: シミュレーションの平均が、理論値 ± 1.96 標準誤差の外にあります。"
                       "最長の理論値は、この滞在数での期待値です。"),
        this);
    note->setWordWrap(true);
    auto* tablePage = new QWidget(this);
    auto* tableLayout = new QVBoxLayout(tablePage);
    tableLayout->addWidget(table_);
    tableLayout->addWidget(note);

    spinsChart_ = new QChartView(this);
    spinsChart_->setObjectName("spinsChart");
    spinsChart_->setRenderHint(QPainter::Antialiasing);
    unitsChart_ = new QChartView(this);
    unitsChart_->setObjectName("unitsChart");
    unitsChart_->setRenderHint(QPainter::Antialiasing);
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName("resultTabs");
    tabs->addTab(tablePage, QStringLiteral("集計"));
    tabs->addTab(spinsChart_, QStringLiteral("滞在ゲーム数の分布"));
    tabs->addTab(unitsChart_, QStringLiteral("ゼル連数の分布"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addWidget(progressBar_);
    layout->addWidget(statusLabel_);
    layout->addLayout(pairRow);
    layout->addWidget(tabs, 1);
    resize(720, 760);

    progressTimer_ = new QTimer(this);
    progressTimer_->setInterval(50);
    connect(progressTimer_, &QTimer::timeout, this, &BatchDialog::updateProgress);
    connect(startButton_, &QPushButton::clicked, this, &BatchDialog::start);
    connect(cancelButton_, &QPushButton::clicked, this, &BatchDialog::cancel);
    connect(closeButton, &QPushButton::clicked, this, &BatchDialog::close);
    connect(pairCombo_, &QComboBox::currentIndexChanged, this, &BatchDialog::showPair);
}

BatchDialog::~BatchDialog() {
    if (!worker_.joinable()) return;
    control_->cancel = true;
    worker_.join();
}

void BatchDialog::stopWorker() {
    if (!worker_.joinable()) return;
    control_->cancel = true;
    worker_.join();
    finish();  // what was completed is there when the dialog is shown again
}

void BatchDialog::closeEvent(QCloseEvent* event) {
    stopWorker();
    QDialog::closeEvent(event);
}

void BatchDialog::reject() {
    stopWorker();
    QDialog::reject();
}

void BatchDialog::setInputsEnabled(bool enabled) {
    for (QWidget* w :
         std::initializer_list<QWidget*>{mainCombo_, subCombo_, untilFallCheck_, staysSpin_,
                                         seedEdit_, threadsSpin_, startButton_})
        w->setEnabled(enabled);
    cancelButton_->setEnabled(!enabled);
}

void BatchDialog::start() {
    if (running()) return;
    if (seedEdit_->text().isEmpty()) seedEdit_->setText(QString::number(EntropySeed()));
    bool ok = false;
    const std::uint64_t seed = seedEdit_->text().toULongLong(&ok);
    if (!ok) {
        statusLabel_->setText(QStringLiteral("シード %1 は使えません: 0 から 18446744073709551615 "
                                             "までの整数を入れてください。")
                                  .arg(seedEdit_->text()));
        return;
    }
    job_ = batch::Job{};
    for (int m : Chosen(mainCombo_))
        for (int s : Chosen(subCombo_)) job_.pairs.push_back({m, s});
    job_.rule = untilFallCheck_->isChecked() ? batch::Rule::UntilFall : batch::Rule::FirstWin;
    job_.staysPerPair = static_cast<std::uint64_t>(staysSpin_->value());
    job_.seed = seed;
    job_.threads = static_cast<unsigned>(threadsSpin_->value());
    total_ = job_.staysPerPair * job_.pairs.size();

    control_ = std::make_unique<batch::Control>();
    pending_.reset();
    pendingError_.clear();
    setInputsEnabled(false);
    progressBar_->setValue(0);
    statusLabel_->setText(QStringLiteral("実行中: 0 / %1 滞在").arg(GroupedCount(total_)));
    worker_ = std::thread([this, job = job_, control = control_.get()] {
        try {
            pending_ = std::make_unique<batch::BatchResult>(batch::RunBatch(job, control));
        } catch (const std::exception& e) {
            pendingError_ = e.what();
        }
        // Runs on the window's thread; dropped if the dialog is gone by then.
        QMetaObject::invokeMethod(this, &BatchDialog::workerDone, Qt::QueuedConnection);
    });
    progressTimer_->start();
}

void BatchDialog::cancel() {
    if (!running()) return;
    control_->cancel = true;
    cancelButton_->setEnabled(false);
    statusLabel_->setText(QStringLiteral("中止しています…"));
}

void BatchDialog::updateProgress() {
    if (!control_ || !running()) return;
    const std::uint64_t done = control_->staysDone.load();
    progressBar_->setValue(static_cast<int>(total_ ? done * 1000 / total_ : 0));
    if (!control_->cancel)
        statusLabel_->setText(
            QStringLiteral("実行中: %1 / %2 滞在").arg(GroupedCount(done), GroupedCount(total_)));
}

void BatchDialog::workerDone() {
    if (!worker_.joinable()) return;  // already collected by a close
    worker_.join();
    finish();
}

void BatchDialog::finish() {
    progressTimer_->stop();
    setInputsEnabled(true);
    if (!pending_) {
        statusLabel_->setText(
            QStringLiteral("実行できませんでした: %1").arg(QString::fromStdString(pendingError_)));
        emit jobFinished(true);
        return;
    }
    result_ = std::move(pending_);
    resultRule_ = job_.rule;
    const std::uint64_t done = control_->staysDone.load();
    progressBar_->setValue(static_cast<int>(total_ ? done * 1000 / total_ : 0));
    const QString rule = resultRule_ == batch::Rule::UntilFall
                             ? QStringLiteral("転落まで")
                             : QStringLiteral("初当たりまたは転落まで");
    statusLabel_->setText((result_->cancelled
                               ? QStringLiteral("中止しました: 完了した %1 / %2 滞在の結果です")
                               : QStringLiteral("完了: %1 / %2 滞在"))
                              .arg(GroupedCount(done), GroupedCount(total_)) +
                          QStringLiteral(" (%1、シード %2)").arg(rule).arg(job_.seed));

    const QSignalBlocker block(pairCombo_);
    pairCombo_->clear();
    for (const auto& p : result_->pairs)
        pairCombo_->addItem(QStringLiteral("メイン %1 / サブ %2  (%3 滞在)")
                                .arg(QString::fromUtf8(kSettingNames[p.mainSetting - 1]),
                                     QString::fromUtf8(kSettingNames[p.subSetting - 1]),
                                     GroupedCount(p.tally.stays)));
    pairCombo_->setEnabled(result_->pairs.size() > 1);
    pairCombo_->setCurrentIndex(0);
    showPair(0);
    emit jobFinished(result_->cancelled);
}

void BatchDialog::showPair(int index) {
    if (!result_ || index < 0 || index >= static_cast<int>(result_->pairs.size())) return;
    const batch::PairReport r =
        batch::MakePairReport(result_->pairs[static_cast<std::size_t>(index)], resultRule_);
    table_->setRowCount(static_cast<int>(r.figures.size()));
    for (int row = 0; row < static_cast<int>(r.figures.size()); ++row) {
        const batch::Figure& f = r.figures[static_cast<std::size_t>(row)];
        auto cell = [&](int column, const QString& text, bool right) {
            auto* item = new QTableWidgetItem(text);
            item->setTextAlignment(right ? Qt::AlignRight | Qt::AlignVCenter
                                         : Qt::AlignLeft | Qt::AlignVCenter);
            table_->setItem(row, column, item);
        };
        cell(0, QString::fromStdString(f.labelJa), false);
        cell(1, Number(f.simulated, f.decimals), true);
        cell(2,
             f.hasInterval ? QStringLiteral("[%1, %2]")
                                 .arg(Number(f.low, f.decimals), Number(f.high, f.decimals))
                           : QString(),
             false);
        cell(3, f.hasExact ? Number(f.exact, f.decimals) : QString(), true);
        cell(4, f.outside ? QStringLiteral("＊") : QString(), false);
        if (f.outside)
            table_->item(row, 4)->setToolTip(
                QStringLiteral("シミュレーションの平均が、理論値 ± 1.96 標準誤差の外にあります"));
    }
    const QString pair = QStringLiteral(" (メイン %1 / サブ %2)")
                             .arg(QString::fromUtf8(kSettingNames[r.mainSetting - 1]),
                                  QString::fromUtf8(kSettingNames[r.subSetting - 1]));
    QChart* oldSpins = spinsChart_->chart();
    spinsChart_->setChart(
        HistogramChart(QStringLiteral("滞在ゲーム数の分布 (%)") + pair, r.spinsHistogram));
    delete oldSpins;
    QChart* oldUnits = unitsChart_->chart();
    // Most stays grant no unit at all: that bar would flatten the others, so
    // its share goes into the title and the chart starts at one unit.
    const batch::HistogramBin& none = r.unitsHistogram.front();
    const std::vector<batch::HistogramBin> granted(r.unitsHistogram.begin() + 1,
                                                   r.unitsHistogram.end());
    unitsChart_->setChart(
        HistogramChart(QStringLiteral("ゼル連数の分布 (%)") + pair +
                           QStringLiteral("\n0連の滞在: %1% (理論値 %2%)")
                               .arg(Number(none.share * 100, 2), Number(none.exactShare * 100, 2)),
                       granted));
    delete oldUnits;
}

}  // namespace zq
