#pragma once
// The program icon as data: a 32 x 32 picture in a palette of 16 colours,
// drawn by plotting pixels so that every build makes the same bytes. The
// icon tool writes it as PNG and as a Windows .ico; the resource tests
// compare the committed files with a fresh drawing.

#include <array>
#include <cstdint>
#include <vector>

namespace zq::tools {

inline constexpr int kIconSize = 32;
inline constexpr int kIconColours = 16;

struct IconArt {
    // 0xAARRGGBB. Entry 0 is the only transparent one (alpha 0).
    std::array<std::uint32_t, kIconColours> palette{};
    // Palette indexes, row by row from the top, kIconSize * kIconSize of them.
    std::array<std::uint8_t, kIconSize * kIconSize> pixels{};
};

// A round amber lamp in a steel bezel with a dark red "Z" across it.
IconArt MakeIconArt();

// A Windows icon file holding the picture as one 4-bit image (16 colours)
// with its transparency mask. Colours are stored without alpha.
std::vector<std::uint8_t> EncodeIco(const IconArt& art);

}  // namespace zq::tools
