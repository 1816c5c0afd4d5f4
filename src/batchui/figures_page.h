#pragma once
// The 集計 tab: the figures of one pair of a batch beside their exact values
// and 95% intervals, marked where the exact value lies outside the interval.

#include <QWidget>

#include "batch/report.h"

class QTableWidget;

namespace zq::batchui {

class FiguresPage : public QWidget {
    Q_OBJECT

  public:
    explicit FiguresPage(QWidget* parent);

    void showPair(const batch::PairReport& report);
    const QTableWidget* table() const { return table_; }

  private:
    QTableWidget* table_;
};

}  // namespace zq::batchui
