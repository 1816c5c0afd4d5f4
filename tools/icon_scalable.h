#pragma once
// The program icon drawn for any size: the same lamp, bezel and "Z" as the
// 32 x 32 pixel drawing (icon_art.h), described once in the 32-unit grid of
// that drawing and given out two ways: as an SVG document for the scalable
// desktop icon, and as anti-aliased pixels for the fixed-size PNG icons.

#include <cstdint>
#include <string>
#include <vector>

namespace zq::tools {

// The sizes of the desktop's PNG icons drawn from this description, in
// pixels. At 32 x 32 the desktop gets the pixel drawing itself.
inline constexpr int kDesktopIconSizes[] = {16, 48, 64, 128, 256};

// The web edition's icons: plain ones at these sizes (transparent round
// the lamp), and the ones a launcher crops to its own shape (a maskable
// icon, the apple-touch-icon), opaque, with the lamp inside the shape.
inline constexpr int kWebIconSizes[] = {192, 512};
inline constexpr int kWebMaskableSize = 512;
inline constexpr int kAppleTouchSize = 180;
// The ground of the cropped icons: the page's face colour, 0xRRGGBB.
inline constexpr std::uint32_t kWebIconGround = 0xECE9D8;
// How much of a cropped icon's side the lamp takes: a maskable icon keeps
// its picture inside the middle circle of 80 % of its side.
inline constexpr double kMaskableShare = 0.72;
inline constexpr double kAppleTouchShare = 0.84;

// The icon as an SVG 1.1 document (viewBox 0 0 32 32).
std::string MakeIconSvg();

// The icon at size x size pixels, 0xAARRGGBB row by row from the top,
// straight (not premultiplied) alpha. Each pixel averages 8 x 8 samples of
// the drawing.
std::vector<std::uint32_t> RenderIcon(int size);

// The icon drawn `share` of the side wide, centred on an opaque ground of
// colour `ground` (0xRRGGBB), size x size pixels, all opaque.
std::vector<std::uint32_t> RenderIconOnGround(int size, double share, std::uint32_t ground);

}  // namespace zq::tools
