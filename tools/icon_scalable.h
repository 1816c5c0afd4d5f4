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

// The icon as an SVG 1.1 document (viewBox 0 0 32 32).
std::string MakeIconSvg();

// The icon at size x size pixels, 0xAARRGGBB row by row from the top,
// straight (not premultiplied) alpha. Each pixel averages 8 x 8 samples of
// the drawing.
std::vector<std::uint32_t> RenderIcon(int size);

}  // namespace zq::tools
