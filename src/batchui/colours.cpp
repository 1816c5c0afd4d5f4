/*
 * Maps main settings, histogram parts and relative differences to colours, and builds the legend
 * row for the comparison's scale. ScaleColour blends white towards orange or blue through Mix,
 * RelativeText writes the same difference with its sign, and MakeScaleLegend draws swatches
 * through both, so the legend uses the same colours and wording as the table's cells and tooltips.
 */
#include "batchui/colours.h"

#include <QHBoxLayout>
#include <QLabel>
#include <algorithm>
#include <cmath>

#include "engine/tables.h"

namespace zq::batchui {
namespace {

// Okabe and Ito's colours, in an order that puts settings 1 and 6, and
// neighbours, far apart: blue, orange, bluish green, reddish purple, sky
// blue, vermillion.
constexpr QRgb kSettingColours[kSettingCount] = {0x0072B2, 0xE69F00, 0x009E73,
                                                 0xCC79A7, 0x56B4E9, 0xD55E00};

const QColor kBelow(0xEF, 0x8A, 0x62);  // orange, the full colour below the median
const QColor kAbove(0x67, 0xA9, 0xCF);  // blue, the full colour above it

QColor Mix(const QColor& a, const QColor& b, double u) {
    auto mix = [&](int p, int q) { return static_cast<int>(std::lround(p + (q - p) * u)); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

}  // namespace

// A setting outside 1..kSettingCount takes the colour of the nearest end: 0 gets setting 1's
// colour, 9 gets setting 6's.
QColor SettingColour(int setting) {
    return QColor(
        kSettingColours[static_cast<std::size_t>(std::clamp(setting, 1, kSettingCount) - 1)]);
}

QColor SimulatedColour() {
    return QColor(0x56, 0xB4, 0xE9);
}
QColor OpenBinColour() {
    return QColor(0xE6, 0x9F, 0x00);
}
QColor ExactColour() {
    return QColor(Qt::black);
}

QColor ScaleColour(double d) {
    const double size = std::fabs(d);
    if (!(size >= kScaleWhiteBelow)) return QColor(Qt::white);  // NaN too
    // Worked: d = +0.105 gives u = (0.105 − 0.01) / 0.19 = 0.5, so the cell is 0.625 of the way
    // from white to blue; at exactly 0.01 it is 0.25 of the way; d = −0.3 caps u at 1, full
    // orange.
    const double u = std::min(1.0, (size - kScaleWhiteBelow) / (kScaleFullAt - kScaleWhiteBelow));
    // The first step off white is already visible.
    return Mix(QColor(Qt::white), d < 0 ? kBelow : kAbove, 0.25 + 0.75 * u);
}

// The sign is picked before rounding, so −0.0001 with one decimal reads "−0.0%", and zero reads
// "+0%". The minus is U+2212, not a hyphen.
QString RelativeText(double d, int decimals) {
    const double percent = d * 100;
    return (percent >= 0 ? QStringLiteral("+") : QStringLiteral("−")) +
           QString::number(std::fabs(percent), 'f', decimals) + u'%';
}

QWidget* MakeScaleLegend(QWidget* parent) {
    auto* legend = new QWidget(parent);
    legend->setObjectName("scaleLegend");
    auto* row = new QHBoxLayout(legend);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* title = new QLabel(QStringLiteral("色: 列の中央値との差 "), legend);
    row->addWidget(title);
    // With kScaleFullAt at 0.20 the five swatches sit at −20%, −10%, 0, +10% and +20%; the middle
    // one is white and its text drops the sign through mid(1) to read "±1%未満".
    constexpr double kHalfway = kScaleFullAt / 2;
    const struct {
        double difference;
        QString text;
    } steps[] = {
        {-kScaleFullAt, QStringLiteral("%1以下").arg(RelativeText(-kScaleFullAt, 0))},
        {-kHalfway, RelativeText(-kHalfway, 0)},
        {0, QStringLiteral("±%1未満").arg(RelativeText(kScaleWhiteBelow, 0).mid(1))},
        {kHalfway, RelativeText(kHalfway, 0)},
        {kScaleFullAt, QStringLiteral("%1以上").arg(RelativeText(kScaleFullAt, 0))},
    };
    // The swatch texts are also joined into the accessible description, so the scale can be read
    // without seeing its colours.
    QStringList spoken;
    for (const auto& step : steps) {
        auto* swatch = new QLabel(step.text, legend);
        swatch->setObjectName("scaleSwatch");
        swatch->setAlignment(Qt::AlignCenter);
        swatch->setMargin(3);
        swatch->setAutoFillBackground(true);
        QPalette palette = swatch->palette();
        palette.setColor(QPalette::Window, ScaleColour(step.difference));
        // The text colour is set to black on every swatch, so it does not follow the widget
        // palette's text colour onto these light backgrounds.
        palette.setColor(QPalette::WindowText, Qt::black);
        swatch->setPalette(palette);
        swatch->setFrameShape(QFrame::Box);
        row->addWidget(swatch);
        spoken << step.text;
    }
    row->addStretch();
    legend->setAccessibleName(QStringLiteral("色の凡例"));
    legend->setAccessibleDescription(
        QStringLiteral("中央値より小さい値はオレンジ、大きい値は青。%1").arg(spoken.join(u'、')));
    return legend;
}

}  // namespace zq::batchui
