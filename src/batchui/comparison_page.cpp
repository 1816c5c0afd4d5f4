/*
 * Builds the comparison tab: rule choice, note, scale legend, and a tab widget holding a sortable
 * table and a bar chart. showComparison recomputes every pair under the chosen rule, fills the
 * figure columns with coloured, sortable cells, then the two setting columns, restores the user's
 * sort and redraws the chart. A change of figure only redraws the chart through showChart. Each
 * row's main and sub setting numbers are kept in Qt::UserRole of columns 0 and 1, which shownRows
 * reads back to rebuild the rows in the order shown.
 */
#include "batchui/comparison_page.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "batchui/colours.h"
#include "batchui/display_text.h"
#include "batchui/histogram_chart.h"

namespace zq::batchui {
namespace {

constexpr int kFixedColumns = 2;  // メイン, サブ

// Column headers, short enough for ten columns side by side; the full names
// are their tooltips.
const char* const kHeaders[batch::kComparedFigureCount] = {
    "平均G数", "中央値", "90%点", "99%点", "当選率 %", "当選回数", "連数", "平均連数"};

// A table cell that sorts by its number, not by its text.
class NumberItem : public QTableWidgetItem {
  public:
    // The raw value is kept in Qt::UserRole beside the formatted text, so sorting, and shownRows
    // for the setting columns, work on numbers; a non-finite value shows as "-".
    NumberItem(double value, int decimals) : QTableWidgetItem(Number(value, decimals)) {
        setData(Qt::UserRole, value);
        setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // QTableWidget sorting calls this, so "10" sorts after "9" and a setting column whose text was
    // replaced by a name still sorts by 1..6.
    bool operator<(const QTableWidgetItem& other) const override {
        return data(Qt::UserRole).toDouble() < other.data(Qt::UserRole).toDouble();
    }
};

// The middle value of a column: half the pairs lie at or below it.
double Median(std::vector<double> values) {
    // The vector is taken by value, so sorting it leaves the caller's rows in place; with an even
    // count such as six, the result is the mean of the third and fourth values.
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

ComparisonPage::ComparisonPage(QWidget* parent) : QWidget(parent) {
    ruleCombo_ = new QComboBox(this);
    ruleCombo_->setObjectName("compareRuleCombo");
    ruleCombo_->addItem(RuleText(batch::Rule::UntilFall));
    ruleCombo_->addItem(RuleText(batch::Rule::FirstWin));
    figureCombo_ = new QComboBox(this);
    figureCombo_->setObjectName("compareFigureCombo");
    for (const batch::ComparedFigureInfo& f : batch::kComparedFigures)
        figureCombo_->addItem(FromView(f.labelJa));
    // Combo indices equal ComparedFigure values because the items were added in kComparedFigures
    // order; showChart casts the index back the same way.
    figureCombo_->setCurrentIndex(static_cast<int>(batch::ComparedFigure::UnitsMean));
    auto* ruleLabel = new QLabel(QStringLiteral("滞在の終わり(&R)"), this);
    ruleLabel->setBuddy(ruleCombo_);
    auto* figureLabel = new QLabel(QStringLiteral("グラフの項目(&G)"), this);
    figureLabel->setBuddy(figureCombo_);
    auto* choices = new QHBoxLayout;
    choices->addWidget(ruleLabel);
    choices->addWidget(ruleCombo_);
    choices->addStretch();

    table_ = new QTableWidget(0, kFixedColumns + batch::kComparedFigureCount, this);
    table_->setObjectName("compareTable");
    table_->setAccessibleName(QStringLiteral("設定比較の表"));
    QStringList headers = {QStringLiteral("メイン"), QStringLiteral("サブ")};
    for (const char* h : kHeaders) headers << QString::fromUtf8(h);
    table_->setHorizontalHeaderLabels(headers);
    for (int f = 0; f < batch::kComparedFigureCount; ++f)
        table_->horizontalHeaderItem(kFixedColumns + f)
            ->setToolTip(FromView(batch::kComparedFigures[static_cast<std::size_t>(f)].labelJa));
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Rows are one text line plus six pixels high, so the table's rows fit more densely than the
    // default height allows.
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    table_->verticalHeader()->setVisible(false);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Turned on before any row exists so that the header holds an initial indicator, column 0
    // ascending, which showComparison reads back.
    table_->setSortingEnabled(true);
    table_->sortByColumn(0, Qt::AscendingOrder);
    auto* note = new QLabel(
        QStringLiteral("理論値 (シミュレーションなし)。見出しをクリックで並べ替え。太字は列の最小と"
                       "最大。色は列の中央値との差で、±%1未満 (10 万滞在のシミュレーションでも"
                       "見分けられない差) は白、±%2以上で最も濃くなります。")
            .arg(RelativeText(kScaleWhiteBelow, 0).mid(1), RelativeText(kScaleFullAt, 0).mid(1)),
        this);
    note->setObjectName("compareNote");
    note->setWordWrap(true);

    // The chart on a page of its own, so that both get the height.
    auto* chartPage = new QWidget(this);
    chart_ = new QChartView(chartPage);
    chart_->setObjectName("compareChart");
    chart_->setAccessibleName(QStringLiteral("設定比較のグラフ"));
    chart_->setRenderHint(QPainter::Antialiasing);
    auto* figureRow = new QHBoxLayout;
    figureRow->addWidget(figureLabel);
    figureRow->addWidget(figureCombo_);
    figureRow->addStretch();
    auto* chartLayout = new QVBoxLayout(chartPage);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    chartLayout->addLayout(figureRow);
    chartLayout->addWidget(chart_, 1);
    auto* views = new QTabWidget(this);
    views->setObjectName("compareViews");
    views->addTab(table_, QStringLiteral("表"));
    views->addTab(chartPage, QStringLiteral("グラフ (メイン × サブ)"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addWidget(note);
    layout->addWidget(MakeScaleLegend(this));
    layout->addWidget(views, 1);
    // A rule change rebuilds both table and chart; a figure change redraws only the chart.
    connect(ruleCombo_, &QComboBox::currentIndexChanged, this, &ComparisonPage::showComparison);
    connect(figureCombo_, &QComboBox::currentIndexChanged, this, &ComparisonPage::showChart);
    showComparison();
}

batch::Rule ComparisonPage::rule() const {
    // Index 0 is UntilFall because that item was added first in the constructor.
    return ruleCombo_->currentIndex() == 0 ? batch::Rule::UntilFall : batch::Rule::FirstWin;
}

// The settings come from UserRole rather than the cell text, and each row is recomputed with
// CompareOne, so the figures keep full precision and follow the current sort order.
std::vector<batch::ComparisonRow> ComparisonPage::shownRows() const {
    std::vector<batch::ComparisonRow> rows;
    for (int r = 0; r < table_->rowCount(); ++r)
        rows.push_back(batch::CompareOne(table_->item(r, 0)->data(Qt::UserRole).toInt(),
                                         table_->item(r, 1)->data(Qt::UserRole).toInt(), rule()));
    return rows;
}

void ComparisonPage::showComparison() {
    const std::vector<batch::ComparisonRow> rows = batch::ComparePairs(batch::AllPairs(), {rule()});
    // The sort state is saved, and sorting turned off, before filling: with sorting on, each
    // setItem could move its row and later cells would land in other rows.
    const int sortColumn = table_->horizontalHeader()->sortIndicatorSection();
    const Qt::SortOrder order = table_->horizontalHeader()->sortIndicatorOrder();
    table_->setSortingEnabled(false);
    table_->setRowCount(static_cast<int>(rows.size()));
    for (int f = 0; f < batch::kComparedFigureCount; ++f) {
        const auto column = static_cast<std::size_t>(f);
        const auto [lo, hi] = std::minmax_element(
            rows.begin(), rows.end(),
            [&](const auto& a, const auto& b) { return a.values[column] < b.values[column]; });
        const double low = lo->values[column], high = hi->values[column];
        std::vector<double> values;
        for (const batch::ComparisonRow& row : rows) values.push_back(row.values[column]);
        const double median = Median(std::move(values));
        for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
            const double v = rows[static_cast<std::size_t>(r)].values[column];
            auto* item = new NumberItem(v, batch::kComparedFigures[column].decimals);
            // A zero median makes every difference 0, so the whole column stays white. Worked:
            // median 4.0 and v = 4.4 give +0.10, a blue cell and the tooltip "+10.0%".
            const double difference = median != 0 ? v / median - 1 : 0;
            item->setBackground(ScaleColour(difference));
            item->setForeground(QColor(Qt::black));
            QString tip = QStringLiteral("中央値 %1 との差 %2")
                              .arg(Number(median, batch::kComparedFigures[column].decimals),
                                   RelativeText(difference));
            // A column with all values equal gets no bold; with ties, every row equal to the
            // lowest or highest value is bolded.
            if (high > low && (v == low || v == high)) {
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
                tip = (v == high ? QStringLiteral("この列の最大。")
                                 : QStringLiteral("この列の最小。")) +
                      tip;
            }
            item->setToolTip(tip);
            table_->setItem(r, kFixedColumns + f, item);
        }
    }
    // The setting cells carry the numbers that shownRows and the first two sort columns rely on.
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const batch::ComparisonRow& row = rows[static_cast<std::size_t>(r)];
        auto* m = new NumberItem(row.mainSetting, 0);
        m->setText(SettingName(row.mainSetting));
        auto* s = new NumberItem(row.subSetting, 0);
        s->setText(SettingName(row.subSetting));
        table_->setItem(r, 0, m);
        table_->setItem(r, 1, s);
    }
    table_->setSortingEnabled(true);
    // Re-enabling and re-sorting puts the new rows in the order the user last chose.
    table_->sortByColumn(sortColumn, order);
    showChart();
}

void ComparisonPage::showChart() {
    const batch::Rule shownRule = rule();
    const auto figure = static_cast<batch::ComparedFigure>(figureCombo_->currentIndex());
    const batch::ComparedFigureInfo& info = batch::InfoOf(figure);
    const QString name = FromView(info.labelJa);
    auto* chart = new QChart;
    chart->setTitle(QStringLiteral("%1 (%2、理論値)").arg(name, RuleText(shownRule)));
    auto* series = new QBarSeries;
    double top = 0;
    // One bar set per main setting, each with one bar per sub setting, so the x categories are the
    // sub settings and the colours the main ones.
    for (int m = 1; m <= kSettingCount; ++m) {
        auto* set = new QBarSet(QStringLiteral("メイン") + SettingName(m));
        set->setColor(SettingColour(m));
        set->setBorderColor(SettingColour(m).darker(130));
        for (int s = 1; s <= kSettingCount; ++s) {
            const double v = batch::CompareOne(m, s, shownRule)[figure];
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
    // Five percent headroom above the tallest bar; when no value is above zero the axis falls back
    // to 0..1. applyNiceNumbers may widen the range further.
    y->setRange(0, top > 0 ? top * 1.05 : 1);
    y->applyNiceNumbers();
    // Whole-number labels when the figure has no decimals or the rounded axis reaches 100; a
    // maximum of 2.5 for a two-decimal figure gives "%.2f".
    y->setLabelFormat(info.decimals == 0 || y->max() >= 100 ? QStringLiteral("%.0f")
                                                            : QStringLiteral("%.2f"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(4, 4, 4, 4));
    ShowChart(chart_, chart);
}

}  // namespace zq::batchui
