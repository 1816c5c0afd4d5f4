#pragma once
// The 設定比較 tab: the exact figures of all 36 pairs under either rule, no
// simulation needed. A table sortable by any column, coloured by how far
// each value lies from the median of its column (colours.h says how), and a
// chart of one figure for the six main against the six sub settings.

#include <QWidget>
#include <vector>

#include "batch/compare.h"

class QChartView;
class QComboBox;
class QTableWidget;

namespace zq::batchui {

class ComparisonPage : public QWidget {
    Q_OBJECT

  public:
    explicit ComparisonPage(QWidget* parent);

    batch::Rule rule() const;
    // The pairs under the chosen rule, in the order the table shows them.
    std::vector<batch::ComparisonRow> shownRows() const;
    const QTableWidget* table() const { return table_; }

  private:
    void showComparison();
    void showChart();

    QComboBox* ruleCombo_;
    QComboBox* figureCombo_;
    QTableWidget* table_;
    QChartView* chart_;
};

}  // namespace zq::batchui
