#pragma once
// The colours of the batch window's charts and of the comparison's colour
// scale, chosen to stay apart for readers with red-green or blue-yellow
// colour blindness as well: the setting colours are six of Okabe and Ito's
// eight, and the scale runs from orange through white to blue rather than
// from red to green.

#include <QColor>
#include <QString>

class QWidget;

namespace zq::batchui {

// The colour of main setting 1..6 in a chart.
QColor SettingColour(int setting);

// The histograms: the simulated shares, the open-ended last bin, and the
// exact shares (line and point).
QColor SimulatedColour();
QColor OpenBinColour();
QColor ExactColour();

// The comparison's colour scale. A value is coloured by how far it lies from
// the median of its column, relative to that median: differences smaller
// than kScaleWhiteBelow stay white, since even the window's default of
// 100,000 simulated stays per pair cannot tell them apart (the 95% interval
// of the mean spins per stay is about ±0.6% wide there); the colour deepens
// up to kScaleFullAt, a difference a player sees within an evening, and
// stays full beyond it. Below the median orange, above it blue.
inline constexpr double kScaleWhiteBelow = 0.01;
inline constexpr double kScaleFullAt = 0.20;

// The background for a relative difference (value / median - 1).
QColor ScaleColour(double relativeDifference);
// The relative difference as the legend and the tooltips write it: "+5.3%",
// "−12%".
QString RelativeText(double relativeDifference, int decimals = 1);

// A row of swatches that explains the scale, each with its difference.
QWidget* MakeScaleLegend(QWidget* parent);

}  // namespace zq::batchui
