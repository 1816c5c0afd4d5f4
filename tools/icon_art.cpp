#include "icon_art.h"

#include <algorithm>
#include <cmath>

#include "le_bytes.h"

namespace zq::tools {

namespace {

// Palette indexes, named by what they paint.
enum Ink : std::uint8_t {
    kClear = 0,
    kOutline = 1,
    kDeepAmber = 2,
    kAmber = 3,
    kGold = 4,
    kYellow = 5,
    kPaleYellow = 6,
    kWhite = 7,
    kStrokeDark = 8,
    kStroke = 9,
    kSteelDark = 10,
    kSteel = 11,
    kSteelLight = 12,
    kGlowRed = 13,
    kSpare1 = 14,
    kSpare2 = 15,
};

constexpr std::array<std::uint32_t, kIconColours> kPalette = {
    0x00000000,  // transparent
    0xFF3A1A00,  // outline, dark brown
    0xFF9C4A00,  // deep amber
    0xFFD87800,  // amber
    0xFFF4A814,  // gold
    0xFFFFD830,  // yellow
    0xFFFFF29A,  // pale yellow
    0xFFFFFFFF,  // white highlight
    0xFF5A0808,  // stroke shadow
    0xFFB01818,  // stroke, dark red
    0xFF505860,  // steel, shaded
    0xFF8C96A0,  // steel
    0xFFCDD4DA,  // steel, lit
    0xFFE04A1A,  // warm glow at the lamp's edge
    0xFF000000,  // unused
    0xFF808080,  // unused
};

double DistanceToSegment(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    const double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    const double cx = ax + t * dx - px, cy = ay + t * dy - py;
    return std::sqrt(cx * cx + cy * cy);
}

// How far (in pixels) the pixel centre lies from the "Z": its two bars and
// the diagonal between them.
double DistanceToZ(double x, double y) {
    const double top = DistanceToSegment(x, y, 10.5, 10.0, 21.5, 10.0);
    const double bottom = DistanceToSegment(x, y, 10.5, 21.5, 21.5, 21.5);
    const double diagonal = DistanceToSegment(x, y, 21.0, 10.5, 11.0, 21.0);
    return std::min({top, bottom, diagonal});
}

}  // namespace

IconArt MakeIconArt() {
    IconArt art;
    art.palette = kPalette;
    constexpr double kCentre = 15.5;
    for (int row = 0; row < kIconSize; ++row) {
        for (int col = 0; col < kIconSize; ++col) {
            const double x = col + 0.5, y = row + 0.5;
            const double dx = x - 16.0, dy = y - 16.0;
            const double r = std::sqrt(dx * dx + dy * dy);
            std::uint8_t ink = kClear;
            if (r > kCentre + 0.3) {
                ink = kClear;
            } else if (r > 13.6) {
                // The bezel: lit from the top left.
                const double light = (-dx - dy) / r;
                ink = light > 0.45 ? kSteelLight : light > -0.45 ? kSteel : kSteelDark;
            } else if (r > 12.6) {
                ink = kOutline;
            } else {
                // The lamp: a glow centred up and to the left of the middle.
                const double gx = x - 12.5, gy = y - 12.0;
                const double g = std::sqrt(gx * gx + gy * gy);
                if (g < 3.0) {
                    ink = kPaleYellow;
                } else if (g < 7.0) {
                    ink = kYellow;
                } else if (g < 11.0) {
                    ink = kGold;
                } else if (g < 14.5) {
                    ink = kAmber;
                } else {
                    ink = r > 11.6 ? kGlowRed : kDeepAmber;
                }
                // The "Z", with a one-pixel shadow down and to the right.
                const double z = DistanceToZ(x, y);
                if (z < 1.45) {
                    ink = kStroke;
                } else if (DistanceToZ(x - 1.0, y - 1.0) < 1.45) {
                    ink = kStrokeDark;
                }
            }
            art.pixels[static_cast<std::size_t>(row * kIconSize + col)] = ink;
        }
    }
    // A sparkle of glass at the top left of the lamp.
    for (const auto& [col, row] :
         {std::pair{8, 7}, std::pair{9, 7}, std::pair{7, 8}, std::pair{8, 8}}) {
        art.pixels[static_cast<std::size_t>(row * kIconSize + col)] = kWhite;
    }
    return art;
}

std::vector<std::uint8_t> EncodeIco(const IconArt& art) {
    constexpr std::uint32_t kHeader = 6 + 16;                  // ICONDIR + one ICONDIRENTRY
    constexpr std::uint32_t kInfo = 40;                        // BITMAPINFOHEADER
    constexpr std::uint32_t kColours = 16 * 4;                 // RGBQUAD palette
    constexpr std::uint32_t kXor = kIconSize * kIconSize / 2;  // 4 bits a pixel
    constexpr std::uint32_t kAnd = kIconSize * 4;              // 1 bit a pixel, rows of 32 bits
    constexpr std::uint32_t kImage = kInfo + kColours + kXor + kAnd;

    std::vector<std::uint8_t> out;
    out.reserve(kHeader + kImage);
    // ICONDIR: reserved, type 1 (icon), one image.
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, 1);
    // ICONDIRENTRY: width, height, colour count, reserved, planes, bit count,
    // size of the image data, its offset.
    out.push_back(kIconSize);
    out.push_back(kIconSize);
    out.push_back(kIconColours);
    out.push_back(0);
    Put16(out, 1);
    Put16(out, 4);
    Put32(out, kImage);
    Put32(out, kHeader);
    // BITMAPINFOHEADER: the height counts the colour rows and the mask rows.
    Put32(out, kInfo);
    Put32(out, kIconSize);
    Put32(out, kIconSize * 2);
    Put16(out, 1);
    Put16(out, 4);
    Put32(out, 0);  // BI_RGB
    Put32(out, kXor + kAnd);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, kIconColours);
    Put32(out, 0);
    for (std::uint32_t argb : art.palette) {
        out.push_back(static_cast<std::uint8_t>(argb & 0xFF));          // blue
        out.push_back(static_cast<std::uint8_t>((argb >> 8) & 0xFF));   // green
        out.push_back(static_cast<std::uint8_t>((argb >> 16) & 0xFF));  // red
        out.push_back(0);
    }
    // Rows are stored from the bottom up. Transparent pixels are black in the
    // colour image and set in the mask.
    auto transparent = [&](int row, int col) {
        const auto ink = art.pixels[static_cast<std::size_t>(row * kIconSize + col)];
        return (art.palette[ink] >> 24) == 0;
    };
    for (int row = kIconSize - 1; row >= 0; --row) {
        for (int col = 0; col < kIconSize; col += 2) {
            auto nibble = [&](int c) -> std::uint8_t {
                return transparent(row, c)
                           ? 0
                           : art.pixels[static_cast<std::size_t>(row * kIconSize + c)];
            };
            out.push_back(static_cast<std::uint8_t>((nibble(col) << 4) | nibble(col + 1)));
        }
    }
    for (int row = kIconSize - 1; row >= 0; --row) {
        for (int byte = 0; byte < 4; ++byte) {
            std::uint8_t bits = 0;
            for (int bit = 0; bit < 8; ++bit) {
                if (transparent(row, byte * 8 + bit))
                    bits |= static_cast<std::uint8_t>(0x80 >> bit);
            }
            out.push_back(bits);
        }
    }
    return out;
}

}  // namespace zq::tools
