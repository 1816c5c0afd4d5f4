#include "batchui/histogram_chart.h"

#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QPen>
#include <QScatterSeries>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <utility>

#include "batchui/colours.h"
#include "batchui/display_text.h"

namespace zq::batchui {
namespace {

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
    regular->setColor(SimulatedColour());
    regular->setBorderColor(SimulatedColour());
    auto* open = new QBarSet(QStringLiteral("シミュレーション (%1)").arg(openName));
    open->setColor(OpenBinColour());
    open->setBorderColor(OpenBinColour());
    auto* exact = new QLineSeries;
    exact->setName(QStringLiteral("理論値"));
    exact->setPen(QPen(ExactColour(), 2));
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
    exactOpen->setColor(ExactColour());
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

QString PairText(const batch::PairReport& r) {
    return QStringLiteral(" (メイン %1 / サブ %2)")
        .arg(SettingName(r.mainSetting), SettingName(r.subSetting));
}

}  // namespace

QChart* SpinsChart(const batch::PairReport& r) {
    // Bin i holds 10 i + 1 .. 10 i + 10. Ticks at every 100 spins, on the bin
    // boundaries (500 would crowd the open bin's label); a chart shares its
    // width out evenly among its labels, and with more of them the last one,
    // the widest, is cut short in a narrow window.
    std::vector<std::pair<double, QString>> ticks;
    for (int spins = 0; spins < 500; spins += 100)
        ticks.push_back({spins / 10 - 0.5, QString::number(spins)});
    ticks.push_back({50, QStringLiteral("500超")});
    return HistogramChart(QStringLiteral("滞在ゲーム数の分布") + PairText(r),
                          QStringLiteral("滞在ゲーム数 (10 ゲームごと)"), r.spinsHistogram,
                          QStringLiteral("500超"), ticks);
}

QChart* UnitsChart(const batch::PairReport& r) {
    // Most stays grant no unit at all; that bar would flatten the others, so
    // its share goes into the title and the chart starts at one unit (bin i
    // holds i + 1 units, the last 60 and more).
    const batch::HistogramBin& none = r.unitsHistogram.front();
    const std::vector<batch::HistogramBin> granted(r.unitsHistogram.begin() + 1,
                                                   r.unitsHistogram.end());
    // Ticks every 10 units, for the same reason.
    std::vector<std::pair<double, QString>> ticks = {{0, QStringLiteral("1")}};
    for (int units = 10; units < 60; units += 10)
        ticks.push_back({units - 1, QString::number(units)});
    ticks.push_back({static_cast<double>(granted.size() - 1), QStringLiteral("60以上")});
    return HistogramChart(
        QStringLiteral("ゼル連数の分布") + PairText(r) +
            QStringLiteral("\n0連の滞在: %1% (理論値 %2%)")
                .arg(Number(none.share * 100, 2), Number(none.exactShare * 100, 2)),
        QStringLiteral("1 滞在のゼル連数"), granted, QStringLiteral("60以上"), ticks);
}

void ShowChart(QChartView* view, QChart* chart) {
    QChart* old = view->chart();
    view->setChart(chart);
    delete old;
}

}  // namespace zq::batchui
