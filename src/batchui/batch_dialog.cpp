#include "batchui/batch_dialog.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSaveFile>
#include <QScatterSeries>
#include <QSpinBox>
#include <QStackedBarSeries>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <new>
#include <system_error>

#include "batch/compare.h"
#include "batch/report.h"
#include "engine/random.h"

namespace zq::batchui {
namespace {

constexpr int kAllIndex = kSettingCount;  // the entry after 設定６
constexpr int kMaxStaysInWindow = 100'000'000;

QString SettingName(int setting) {
    return QString::fromUtf8(kSettingNames[static_cast<std::size_t>(setting - 1)]);
}

QComboBox* SettingCombo(QWidget* parent, const char* name, int setting) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    for (std::string_view s : kSettingNames) combo->addItem(QString::fromUtf8(s));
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

QString RuleText(batch::Rule rule) {
    return rule == batch::Rule::UntilFall ? QStringLiteral("転落まで")
                                          : QStringLiteral("初当たりまたは転落まで");
}

// A y axis from 0 with ticks at round values.
QValueAxis* ShareAxis(double top, const QString& title) {
    auto* y = new QValueAxis;
    y->setRange(0, top > 0 ? top * 1.05 : 1);
    y->applyNiceNumbers();
    y->setLabelFormat(y->max() >= 10 ? QStringLiteral("%.0f%%") : QStringLiteral("%.1f%%"));
    y->setTitleText(title);
    return y;
}

// A histogram: the simulated shares as bars, the exact shares as a line over
// the regular bins. The last bin is open-ended (all longer stays together):
// its bar has a colour of its own and its exact share is a single point, not
// part of the line. Bin i sits at x = i; `ticks` label chosen positions.
QChart* HistogramChart(const QString& title, const QString& xTitle,
                       const std::vector<batch::HistogramBin>& bins, const QString& openName,
                       const std::vector<std::pair<double, QString>>& ticks) {
    auto* chart = new QChart;
    chart->setTitle(title);
    auto* regular = new QBarSet(QStringLiteral("シミュレーション"));
    auto* open = new QBarSet(QStringLiteral("シミュレーション (%1)").arg(openName));
    open->setColor(QColor(0xE0, 0x90, 0x30));
    auto* exact = new QLineSeries;
    exact->setName(QStringLiteral("理論値"));
    auto* exactOpen = new QScatterSeries;
    exactOpen->setName(QStringLiteral("理論値 (%1)").arg(openName));
    exactOpen->setMarkerSize(9);
    double top = 0;
    const std::size_t last = bins.size() - 1;
    for (std::size_t i = 0; i < bins.size(); ++i) {
        const double share = std::isfinite(bins[i].share) ? bins[i].share * 100 : 0;
        const double exactShare = bins[i].exactShare * 100;
        *regular << (i == last ? 0 : share);
        *open << (i == last ? share : 0);
        if (i == last)
            exactOpen->append(static_cast<double>(i), exactShare);
        else
            exact->append(static_cast<double>(i), exactShare);
        top = std::max({top, share, exactShare});
    }
    auto* bars = new QStackedBarSeries;
    bars->append(regular);
    bars->append(open);
    bars->setBarWidth(0.9);
    chart->addSeries(bars);
    chart->addSeries(exact);
    chart->addSeries(exactOpen);
    exactOpen->setColor(exact->color());
    auto* x = new QCategoryAxis;
    x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // Room on the right for the open bin's label, which would be cut short.
    x->setRange(-1, static_cast<double>(bins.size()) + 1);
    for (const auto& [at, label] : ticks) x->append(label, at);
    x->setTitleText(xTitle);
    x->setGridLineVisible(false);
    QValueAxis* y = ShareAxis(top, QStringLiteral("滞在の割合"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    for (QAbstractSeries* s : std::initializer_list<QAbstractSeries*>{bars, exact, exactOpen}) {
        s->attachAxis(x);
        s->attachAxis(y);
    }
    chart->legend()->setAlignment(Qt::AlignBottom);
    return chart;
}

// A table cell that sorts by its number, not by its text.
class NumberItem : public QTableWidgetItem {
  public:
    NumberItem(double value, int decimals) : QTableWidgetItem(Number(value, decimals)) {
        setData(Qt::UserRole, value);
        setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    bool operator<(const QTableWidgetItem& other) const override {
        return data(Qt::UserRole).toDouble() < other.data(Qt::UserRole).toDouble();
    }
};

// From light red at the lowest value of a column through white to light
// green at the highest.
QColor ScaleColour(double t) {
    const QColor low(0xF4, 0xA6, 0xA0), mid(0xFF, 0xFF, 0xFF), high(0x9C, 0xD8, 0x9C);
    const QColor& a = t < 0.5 ? low : mid;
    const QColor& b = t < 0.5 ? mid : high;
    const double u = t < 0.5 ? t * 2 : (t - 0.5) * 2;
    auto mix = [&](int p, int q) { return static_cast<int>(std::lround(p + (q - p) * u)); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

constexpr int kCompareFixedColumns = 2;  // メイン, サブ

// Column headers of the comparison, short enough for ten columns side by
// side; the full names are their tooltips.
const char* const kCompareHeaders[batch::kComparedFigureCount] = {
    "平均G数", "中央値", "90%点", "99%点", "当選率 %", "当選回数", "連数", "平均連数"};

QString FromView(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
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

    // Two columns of choices keep the window low enough for a 768-pixel screen.
    auto* form = new QGridLayout;
    auto addRow = [&](int row, int column, const QString& text, QWidget* field) {
        auto* label = new QLabel(text, this);
        label->setBuddy(field);
        form->addWidget(label, row, column * 2);
        form->addWidget(field, row, column * 2 + 1);
    };
    addRow(0, 0, QStringLiteral("メイン基板設定(&M)"), mainCombo_);
    addRow(0, 1, QStringLiteral("サブ基板設定(&B)"), subCombo_);
    addRow(1, 0, QStringLiteral("滞在数 (設定ごと)"), staysSpin_);
    addRow(1, 1, QStringLiteral("シード"), seedEdit_);
    addRow(2, 0, QStringLiteral("スレッド数"), threadsSpin_);
    form->addWidget(untilFallCheck_, 2, 3);
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);

    startButton_ = new QPushButton(QStringLiteral("開始(&S)"), this);
    startButton_->setObjectName("startButton");
    startButton_->setDefault(true);
    cancelButton_ = new QPushButton(QStringLiteral("中止(&C)"), this);
    cancelButton_->setObjectName("cancelButton");
    cancelButton_->setEnabled(false);
    saveCsvButton_ = new QPushButton(QStringLiteral("CSV 保存…"), this);
    saveCsvButton_->setObjectName("saveCsvButton");
    saveJsonButton_ = new QPushButton(QStringLiteral("JSON 保存…"), this);
    saveJsonButton_->setObjectName("saveJsonButton");
    copyButton_ = new QPushButton(QStringLiteral("表をコピー"), this);
    copyButton_->setObjectName("copyButton");
    copyButton_->setToolTip(QStringLiteral("表示中の表をタブ区切りでクリップボードへ"));
    saveCsvButton_->setEnabled(false);
    saveJsonButton_->setEnabled(false);
    auto* closeButton = new QPushButton(QStringLiteral("閉じる"), this);
    closeButton->setObjectName("closeButton");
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
    progressBar_->setRange(0, 1000);
    progressBar_->setValue(0);
    progressBar_->setFormat(QStringLiteral("%p%"));
    statusLabel_ = new QLabel(this);
    statusLabel_->setObjectName("statusLabel");
    statusLabel_->setWordWrap(true);

    pairCombo_ = new QComboBox(this);
    pairCombo_->setObjectName("pairCombo");
    pairCombo_->setAccessibleName(QStringLiteral("表示する設定"));
    pairCombo_->setEnabled(false);
    auto* pairLabel = new QLabel(QStringLiteral("表示する設定(&P)"), this);
    pairLabel->setBuddy(pairCombo_);
    auto* pairRow = new QHBoxLayout;
    pairRow->addWidget(pairLabel);
    pairRow->addWidget(pairCombo_, 1);

    table_ = new QTableWidget(0, 5, this);
    table_->setObjectName("resultTable");
    table_->setAccessibleName(QStringLiteral("集計"));
    table_->setHorizontalHeaderLabels({QStringLiteral("項目"), QStringLiteral("シミュレーション"),
                                       QStringLiteral("95%信頼区間"), QStringLiteral("理論値"),
                                       QString()});
    table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < 5; ++c)
        table_->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    table_->verticalHeader()->setVisible(false);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* note = new QLabel(
        QStringLiteral(
            "＊: 理論値が 95%信頼区間の外にあります (20 回に 1 回ほどは偶然でも起きます)。"
            "全設定の滞在は同じ乱数列を使う (共通乱数) ため誤差がそろって動き、"
            "＊は多くの設定に同時に付きがちです。最長の理論値は、この滞在数での期待値です。"),
        this);
    note->setObjectName("resultNote");
    note->setWordWrap(true);
    auto* tablePage = new QWidget(this);
    auto* tableLayout = new QVBoxLayout(tablePage);
    tableLayout->addWidget(table_);
    tableLayout->addWidget(note);

    spinsChart_ = new QChartView(this);
    spinsChart_->setObjectName("spinsChart");
    spinsChart_->setAccessibleName(QStringLiteral("滞在ゲーム数の分布"));
    spinsChart_->setRenderHint(QPainter::Antialiasing);
    unitsChart_ = new QChartView(this);
    unitsChart_->setObjectName("unitsChart");
    unitsChart_->setAccessibleName(QStringLiteral("ゼル連数の分布"));
    unitsChart_->setRenderHint(QPainter::Antialiasing);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName("resultTabs");
    tabs_->addTab(tablePage, QStringLiteral("集計"));
    tabs_->addTab(spinsChart_, QStringLiteral("滞在ゲーム数の分布"));
    tabs_->addTab(unitsChart_, QStringLiteral("ゼル連数の分布"));
    tabs_->addTab(makeComparisonPage(), QStringLiteral("設定比較"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addWidget(progressBar_);
    layout->addWidget(statusLabel_);
    layout->addLayout(pairRow);
    layout->addWidget(tabs_, 1);
    resize(760, 660);

    progressTimer_ = new QTimer(this);
    progressTimer_->setInterval(50);
    connect(progressTimer_, &QTimer::timeout, this, &BatchDialog::updateProgress);
    connect(startButton_, &QPushButton::clicked, this, &BatchDialog::start);
    connect(cancelButton_, &QPushButton::clicked, this, &BatchDialog::cancel);
    connect(closeButton, &QPushButton::clicked, this, &BatchDialog::close);
    connect(saveCsvButton_, &QPushButton::clicked, this, [this] { saveAs(false); });
    connect(saveJsonButton_, &QPushButton::clicked, this, [this] { saveAs(true); });
    connect(copyButton_, &QPushButton::clicked, this, &BatchDialog::copyTable);
    connect(pairCombo_, &QComboBox::currentIndexChanged, this, &BatchDialog::showPair);
}

QWidget* BatchDialog::makeComparisonPage() {
    auto* page = new QWidget(this);
    compareRuleCombo_ = new QComboBox(page);
    compareRuleCombo_->setObjectName("compareRuleCombo");
    compareRuleCombo_->addItem(RuleText(batch::Rule::UntilFall));
    compareRuleCombo_->addItem(RuleText(batch::Rule::FirstWin));
    compareFigureCombo_ = new QComboBox(page);
    compareFigureCombo_->setObjectName("compareFigureCombo");
    for (const batch::ComparedFigureInfo& f : batch::kComparedFigures)
        compareFigureCombo_->addItem(FromView(f.labelJa));
    compareFigureCombo_->setCurrentIndex(static_cast<int>(batch::ComparedFigure::UnitsMean));
    auto* ruleLabel = new QLabel(QStringLiteral("滞在の終わり(&R)"), page);
    ruleLabel->setBuddy(compareRuleCombo_);
    auto* figureLabel = new QLabel(QStringLiteral("グラフの項目(&G)"), page);
    figureLabel->setBuddy(compareFigureCombo_);
    auto* choices = new QHBoxLayout;
    choices->addWidget(ruleLabel);
    choices->addWidget(compareRuleCombo_);
    choices->addStretch();

    compareTable_ = new QTableWidget(0, kCompareFixedColumns + batch::kComparedFigureCount, page);
    compareTable_->setObjectName("compareTable");
    compareTable_->setAccessibleName(QStringLiteral("設定比較の表"));
    QStringList headers = {QStringLiteral("メイン"), QStringLiteral("サブ")};
    for (const char* h : kCompareHeaders) headers << QString::fromUtf8(h);
    compareTable_->setHorizontalHeaderLabels(headers);
    for (int f = 0; f < batch::kComparedFigureCount; ++f)
        compareTable_->horizontalHeaderItem(kCompareFixedColumns + f)
            ->setToolTip(FromView(batch::kComparedFigures[static_cast<std::size_t>(f)].labelJa));
    compareTable_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    compareTable_->verticalHeader()->setDefaultSectionSize(compareTable_->fontMetrics().height() +
                                                           6);
    compareTable_->verticalHeader()->setVisible(false);
    compareTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    compareTable_->setSelectionBehavior(QAbstractItemView::SelectRows);
    compareTable_->setSortingEnabled(true);
    compareTable_->sortByColumn(0, Qt::AscendingOrder);
    auto* legend = new QLabel(
        QStringLiteral("理論値 (シミュレーションなし)。見出しをクリックで並べ替え。色は列ごとに "
                       "最小 (赤) から最大 (緑) まで。"),
        page);
    legend->setWordWrap(true);

    // The chart on a page of its own, so that both get the height.
    auto* chartPage = new QWidget(page);
    compareChart_ = new QChartView(chartPage);
    compareChart_->setObjectName("compareChart");
    compareChart_->setAccessibleName(QStringLiteral("設定比較のグラフ"));
    compareChart_->setRenderHint(QPainter::Antialiasing);
    auto* figureRow = new QHBoxLayout;
    figureRow->addWidget(figureLabel);
    figureRow->addWidget(compareFigureCombo_);
    figureRow->addStretch();
    auto* chartLayout = new QVBoxLayout(chartPage);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    chartLayout->addLayout(figureRow);
    chartLayout->addWidget(compareChart_, 1);
    auto* views = new QTabWidget(page);
    views->setObjectName("compareViews");
    views->addTab(compareTable_, QStringLiteral("表"));
    views->addTab(chartPage, QStringLiteral("グラフ (メイン × サブ)"));

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(choices);
    layout->addWidget(legend);
    layout->addWidget(views, 1);
    connect(compareRuleCombo_, &QComboBox::currentIndexChanged, this, &BatchDialog::showComparison);
    connect(compareFigureCombo_, &QComboBox::currentIndexChanged, this,
            &BatchDialog::showComparisonChart);
    showComparison();
    return page;
}

void BatchDialog::showComparisonTab() {
    tabs_->setCurrentIndex(tabs_->count() - 1);  // the last tab
}

void BatchDialog::showComparison() {
    const batch::Rule rule =
        compareRuleCombo_->currentIndex() == 0 ? batch::Rule::UntilFall : batch::Rule::FirstWin;
    const std::vector<batch::ComparisonRow> rows = batch::ComparePairs(batch::AllPairs(), {rule});
    const int sortColumn = compareTable_->horizontalHeader()->sortIndicatorSection();
    const Qt::SortOrder order = compareTable_->horizontalHeader()->sortIndicatorOrder();
    compareTable_->setSortingEnabled(false);
    compareTable_->setRowCount(static_cast<int>(rows.size()));
    for (int f = 0; f < batch::kComparedFigureCount; ++f) {
        const auto column = static_cast<std::size_t>(f);
        const auto [lo, hi] = std::minmax_element(
            rows.begin(), rows.end(),
            [&](const auto& a, const auto& b) { return a.values[column] < b.values[column]; });
        const double low = lo->values[column], high = hi->values[column];
        for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
            const double v = rows[static_cast<std::size_t>(r)].values[column];
            auto* item = new NumberItem(v, batch::kComparedFigures[column].decimals);
            const double t = high > low ? (v - low) / (high - low) : 0.5;
            item->setBackground(ScaleColour(t));
            item->setForeground(QColor(Qt::black));
            if (high > low && (v == low || v == high)) {
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
                item->setToolTip(v == high ? QStringLiteral("この列の最大")
                                           : QStringLiteral("この列の最小"));
            }
            compareTable_->setItem(r, kCompareFixedColumns + f, item);
        }
    }
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const batch::ComparisonRow& row = rows[static_cast<std::size_t>(r)];
        auto* m = new NumberItem(row.mainSetting, 0);
        m->setText(SettingName(row.mainSetting));
        auto* s = new NumberItem(row.subSetting, 0);
        s->setText(SettingName(row.subSetting));
        compareTable_->setItem(r, 0, m);
        compareTable_->setItem(r, 1, s);
    }
    compareTable_->setSortingEnabled(true);
    compareTable_->sortByColumn(sortColumn, order);
    showComparisonChart();
}

void BatchDialog::showComparisonChart() {
    const batch::Rule rule =
        compareRuleCombo_->currentIndex() == 0 ? batch::Rule::UntilFall : batch::Rule::FirstWin;
    const auto figure = static_cast<batch::ComparedFigure>(compareFigureCombo_->currentIndex());
    const batch::ComparedFigureInfo& info = batch::InfoOf(figure);
    const QString name = FromView(info.labelJa);
    auto* chart = new QChart;
    chart->setTitle(QStringLiteral("%1 (%2、理論値)").arg(name, RuleText(rule)));
    auto* series = new QBarSeries;
    double top = 0;
    for (int m = 1; m <= kSettingCount; ++m) {
        auto* set = new QBarSet(QStringLiteral("メイン") + SettingName(m));
        for (int s = 1; s <= kSettingCount; ++s) {
            const double v = batch::CompareOne(m, s, rule)[figure];
            *set << v;
            top = std::max(top, v);
        }
        series->append(set);
    }
    chart->addSeries(series);
    auto* x = new QBarCategoryAxis;
    for (int s = 1; s <= kSettingCount; ++s) x->append(SettingName(s));
    x->setTitleText(QStringLiteral("サブ基板設定"));
    auto* y = new QValueAxis;
    y->setRange(0, top > 0 ? top * 1.05 : 1);
    y->applyNiceNumbers();
    y->setLabelFormat(info.decimals == 0 || y->max() >= 100 ? QStringLiteral("%.0f")
                                                            : QStringLiteral("%.2f"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(4, 4, 4, 4));
    QChart* old = compareChart_->chart();
    compareChart_->setChart(chart);
    delete old;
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
    saveCsvButton_->setEnabled(enabled && result_);
    saveJsonButton_->setEnabled(enabled && result_);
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
    // Start is about to be disabled: keep the keyboard focus on something
    // that cannot end or change anything (not on 閉じる).
    tabs_->tabBar()->setFocus(Qt::OtherFocusReason);
    setInputsEnabled(false);
    progressBar_->setValue(0);
    statusLabel_->setText(QStringLiteral("実行中: 0 / %1 滞在").arg(GroupedCount(total_)));
    const std::uint64_t generation = ++generation_;
    worker_ = std::thread([this, job = job_, control = control_.get(), generation] {
        try {
            pending_ = std::make_unique<batch::BatchResult>(batch::RunBatch(job, control));
        } catch (const std::bad_alloc&) {
            pendingError_ =
                "メモリが足りません。滞在数、設定の数またはスレッド数を減らしてください。";
        } catch (const std::system_error& e) {
            pendingError_ = std::string("システムがスレッドを用意できません (") + e.what() +
                            ")。スレッド数を減らしてください。";
        } catch (const std::exception& e) {
            pendingError_ = e.what();
        }
        // Runs on the window's thread; dropped if the dialog is gone by then.
        QMetaObject::invokeMethod(
            this, [this, generation] { workerDone(generation); }, Qt::QueuedConnection);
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

void BatchDialog::workerDone(std::uint64_t generation) {
    // A job already collected (by a close, or destroyed) has an older
    // generation: joining here would wait for the job running now.
    if (generation != generation_ || !worker_.joinable()) return;
    worker_.join();
    finish();
}

void BatchDialog::finish() {
    progressTimer_->stop();
    if (!pending_) {
        setInputsEnabled(true);
        startButton_->setFocus(Qt::OtherFocusReason);
        const QString message =
            QStringLiteral("実行できませんでした: %1").arg(QString::fromStdString(pendingError_));
        warn(message, "failureMessage");
        emit jobFinished(true);
        return;
    }
    result_ = std::move(pending_);
    resultJob_ = job_;
    setInputsEnabled(true);
    startButton_->setFocus(Qt::OtherFocusReason);
    const std::uint64_t done = control_->staysDone.load();
    progressBar_->setValue(static_cast<int>(total_ ? done * 1000 / total_ : 0));
    statusLabel_->setText(
        (result_->cancelled ? QStringLiteral("中止しました: 完了した %1 / %2 滞在の結果です")
                            : QStringLiteral("完了: %1 / %2 滞在"))
            .arg(GroupedCount(done), GroupedCount(total_)) +
        QStringLiteral(" (%1、シード %2)").arg(RuleText(resultJob_.rule)).arg(resultJob_.seed));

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
    if (!result_ || index < 0 || index >= static_cast<int>(result_->pairs.size())) return;
    const batch::PairReport r =
        batch::MakePairReport(result_->pairs[static_cast<std::size_t>(index)], resultJob_.rule);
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
            table_->item(row, 4)->setToolTip(QStringLiteral("理論値が 95%信頼区間の外にあります"));
    }
    const QString pair = QStringLiteral(" (メイン %1 / サブ %2)")
                             .arg(SettingName(r.mainSetting), SettingName(r.subSetting));
    // Spins: bins of 10 up to 500 (bin i holds 10 i + 1 .. 10 i + 10), then
    // everything longer. Ticks at every 50 spins, on the bin boundaries (500
    // would crowd the open bin's label).
    std::vector<std::pair<double, QString>> spinTicks;
    for (int spins = 0; spins < 500; spins += 50)
        spinTicks.push_back({spins / 10 - 0.5, QString::number(spins)});
    spinTicks.push_back({50, QStringLiteral("500超")});
    QChart* oldSpins = spinsChart_->chart();
    spinsChart_->setChart(HistogramChart(QStringLiteral("滞在ゲーム数の分布") + pair,
                                         QStringLiteral("滞在ゲーム数 (10 ゲームごと)"),
                                         r.spinsHistogram, QStringLiteral("500超"), spinTicks));
    delete oldSpins;
    // Units: most stays grant no unit at all; that bar would flatten the
    // others, so its share goes into the title and the chart starts at one
    // unit (bin i holds i + 1 units, the last 60 and more).
    const batch::HistogramBin& none = r.unitsHistogram.front();
    const std::vector<batch::HistogramBin> granted(r.unitsHistogram.begin() + 1,
                                                   r.unitsHistogram.end());
    std::vector<std::pair<double, QString>> unitTicks = {{0, QStringLiteral("1")}};
    for (int units = 5; units < 60; units += 5)
        unitTicks.push_back({units - 1, QString::number(units)});
    unitTicks.push_back({static_cast<double>(granted.size() - 1), QStringLiteral("60以上")});
    QChart* oldUnits = unitsChart_->chart();
    unitsChart_->setChart(HistogramChart(
        QStringLiteral("ゼル連数の分布") + pair +
            QStringLiteral("\n0連の滞在: %1% (理論値 %2%)")
                .arg(Number(none.share * 100, 2), Number(none.exactShare * 100, 2)),
        QStringLiteral("1 滞在のゼル連数"), granted, QStringLiteral("60以上"), unitTicks));
    delete oldUnits;
}

void BatchDialog::saveAs(bool json) {
    if (!result_) return;
    const QString path = QFileDialog::getSaveFileName(
        this, json ? QStringLiteral("JSON で保存") : QStringLiteral("CSV で保存"),
        json ? QStringLiteral("batch.json") : QStringLiteral("batch.csv"),
        json ? QStringLiteral("JSON (*.json)") : QStringLiteral("CSV (*.csv)"), nullptr,
        QFileDialog::DontUseNativeDialog);
    if (path.isEmpty()) return;
    std::vector<batch::PairReport> reports;
    reports.reserve(result_->pairs.size());
    for (const auto& p : result_->pairs)
        reports.push_back(batch::MakePairReport(p, resultJob_.rule));
    const batch::ReportHeader header = batch::MakeReportHeader(resultJob_, *result_);
    const std::string text =
        json ? batch::FormatJson(header, reports) : batch::FormatCsv(header, reports);
    QSaveFile file(path);
    const bool written = file.open(QIODevice::WriteOnly) &&
                         file.write(text.data(), static_cast<qint64>(text.size())) ==
                             static_cast<qint64>(text.size()) &&
                         file.commit();
    if (written) {
        statusLabel_->setText(QStringLiteral("保存しました: %1").arg(path));
        return;
    }
    const QString message =
        QStringLiteral("保存できませんでした: %1\n%2").arg(path, file.errorString());
    warn(message, "saveFailedMessage");
}

void BatchDialog::warn(const QString& message, const char* name) {
    statusLabel_->setText(message);
    // Window-modal and not waited for: the rest of the program goes on.
    auto* box =
        new QMessageBox(QMessageBox::Warning, windowTitle(), message, QMessageBox::Ok, this);
    box->setObjectName(name);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void BatchDialog::copyTable() {
    // The table of the tab in view: the comparison there, the figures elsewhere.
    const QTableWidget* table =
        tabs_->currentIndex() == tabs_->count() - 1 ? compareTable_ : table_;
    QStringList lines;
    QStringList cells;
    for (int c = 0; c < table->columnCount(); ++c) {
        const QTableWidgetItem* h = table->horizontalHeaderItem(c);
        cells << (h ? h->text() : QString());
    }
    lines << cells.join(u'\t');
    for (int r = 0; r < table->rowCount(); ++r) {
        cells.clear();
        for (int c = 0; c < table->columnCount(); ++c) {
            const QTableWidgetItem* item = table->item(r, c);
            cells << (item ? item->text() : QString());
        }
        lines << cells.join(u'\t');
    }
    QApplication::clipboard()->setText(lines.join(u'\n') + u'\n');
    statusLabel_->setText(QStringLiteral("表をコピーしました (%1 行)").arg(table->rowCount()));
}

}  // namespace zq::batchui
