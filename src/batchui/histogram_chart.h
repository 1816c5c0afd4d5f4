#pragma once
// The two distributions of a batch as charts: spins per stay and streak
// units per stay, the simulated shares as bars beside the exact shares.

#include "batch/report.h"

class QChart;
class QChartView;

namespace zq::batchui {

// Spins per stay: bins of 10 up to 500, then everything longer.
QChart* SpinsChart(const batch::PairReport& report);
// Streak units per stay from one unit up (the share of stays with none goes
// into the title), the last bin 60 and more.
QChart* UnitsChart(const batch::PairReport& report);

// Puts `chart` into `view` and deletes the chart it showed before.
void ShowChart(QChartView* view, QChart* chart);

}  // namespace zq::batchui
