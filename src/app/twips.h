#pragma once
// The window is laid out in twips: 1440 to the inch, 15 to the pixel at 96
// dots per inch. Qt lays widgets out in device-independent pixels and scales
// them with the screen's device pixel ratio, so one twip is 1/15 of a Qt
// pixel on every screen.

#include <QFont>
#include <QRect>
#include <cmath>
#include <cstdint>

#include <QColor>

namespace zq::app {

inline constexpr double kTwipsPerPixel = 15.0;

// A place in twips: left, top, width, height, from the top-left corner of
// the containing window or frame.
struct Twips {
    int left;
    int top;
    int width;
    int height;
};

inline int ToPixels(double twips) {
    return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}

inline QRect ToPixels(const Twips& t) {
    return {ToPixels(t.left), ToPixels(t.top), ToPixels(t.width), ToPixels(t.height)};
}

// Font sizes are given in points at 96 dots per inch. They are set as pixel
// sizes so that the text fits its twips-sized control whatever logical DPI
// the desktop reports (8.25 pt -> 11 px, 9 pt -> 12 px, 18 pt -> 24 px).
inline int PointsToPixels(double points) {
    return static_cast<int>(std::lround(points * 96.0 / 72.0));
}

// The Japanese font the layout names for controls with a font of their own;
// it resolves through a font substitution to the installed Japanese font.
inline constexpr const char* kLayoutFontFamily = "ＭＳ Ｐゴシック";

inline QFont LayoutFont(double points) {
    QFont font(QString::fromUtf8(kLayoutFontFamily));
    font.setPixelSize(PointsToPixels(points));
    font.setWeight(QFont::Normal);
    return font;
}

// Colours in the model are packed blue * 65536 + green * 256 + red.
inline QColor FromBgr(std::uint32_t bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

}  // namespace zq::app
