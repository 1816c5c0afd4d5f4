#pragma once
// The posterior in a compact form for the counting screens: a bar per main
// and per sub setting (each named with its percentage for a screen reader)
// and the best pair in words.

#include <QWidget>
#include <array>
#include <optional>

#include "estimate/estimate.h"

class QLabel;
class QProgressBar;

namespace zq::estimateui {

class PosteriorView : public QWidget {
    Q_OBJECT
  public:
    explicit PosteriorView(QWidget* parent = nullptr);

    // Shows the posterior of `obs` under a flat prior; with no data at all
    // says so instead of naming a winner. Returns what it shows.
    std::optional<estimate::Posterior> Show(const estimate::Observation& obs);
    QString BestText() const;

  private:
    std::array<QProgressBar*, kSettingCount> main_{}, sub_{};
    QLabel* best_ = nullptr;
};

// "設定１" … "設定６".
QString SettingName(int index);
// 0.1234 -> "12.3%"
QString PercentText(double p);

}  // namespace zq::estimateui
