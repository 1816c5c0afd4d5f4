/*
 * Describes the icon once, as circles, a sparkle and a three-stroke "Z" in 32-unit grid
 * coordinates, and gives it out two ways from the same constants. MakeIconSvg writes each shape as
 * an SVG element, painted back to front, with the gradients as SVG stops. RenderIcon asks Sample
 * for the colour at 64 points per pixel and averages them. Sample paints in the same back-to-front
 * order by letting each later layer overwrite the colour, so the SVG and the pixels agree only
 * while both paths use the same constants in the same layer order. RenderIconOnGround composites a
 * smaller render onto an opaque square.
 */
#include "icon_scalable.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace zq::tools {

namespace {

// The drawing, in the 32-unit grid of the pixel icon.
constexpr double kCentre = 16.0;
// The radii nest (bezel > outline > lamp) and Sample tests them from the outside in, so each ring
// is the band between two radii; a point 14 units from the centre falls in the steel band (13.6,
// 15.8].
constexpr double kBezelRadius = 15.8;
constexpr double kOutlineRadius = 13.6;
constexpr double kLampRadius = 12.6;
// The SVG draws this ring as a stroke of this width centred on radius 12.1, covering 11.6 to 12.6,
// the same band that Sample tints.
constexpr double kGlowWidth = 1.0;  // the warm ring inside the lamp's edge
// The SVG stroke is twice this wide (2.9) with round caps, which matches Sample's test of distance
// to the nearest segment, round ends included.
constexpr double kStrokeHalfWidth = 1.45;
// The dark copy of the "Z" sits one unit right and down; Sample gets the same shift by measuring
// from (x - 1, y - 1).
constexpr double kShadowOffset = 1.0;
constexpr double kSparkleX = 8.5, kSparkleY = 8.0, kSparkleRadius = 1.2;

struct Stop {
    double at;
    std::uint32_t rgb;
};
// The lamp's glow: distances from its hot spot, up and to the left of the
// middle, and the colours of the pixel icon's rings.
constexpr double kGlowX = 12.5, kGlowY = 12.0;
// Each `at` is a distance in grid units from the hot spot, increasing so that Gradient's search
// works. The SVG divides each by the last one (18), so 7 becomes offset 0.388889.
constexpr std::array<Stop, 6> kGlowStops = {{
    {0.0, 0xFFFFFF},
    {3.0, 0xFFF29A},
    {7.0, 0xFFD830},
    {11.0, 0xF4A814},
    {14.5, 0xD87800},
    {18.0, 0x9C4A00},
}};
// The steel bezel, lit from the top left: a gradient along the diagonal.
constexpr std::array<Stop, 3> kSteelStops = {{
    {0.0, 0xCDD4DA},
    {0.5, 0x8C96A0},
    {1.0, 0x505860},
}};
// Sample's t = ((x + y) / 2 - 4.8) / 22.4 is the projection onto the SVG gradient's line from
// (4.8, 4.8) to (27.2, 27.2); the centre (16, 16) gives t = 0.5, the middle stop.
constexpr double kSteelFrom = 4.8, kSteelTo = 27.2;  // x = y along the diagonal
constexpr std::uint32_t kOutline = 0x3A1A00;
constexpr std::uint32_t kGlowRed = 0xE04A1A;
// Used both as the weight of Mix in Sample and as the SVG ring's stroke-opacity, so the two
// outputs blend the ring alike.
constexpr double kGlowOpacity = 0.6;
constexpr std::uint32_t kStroke = 0xB01818;
constexpr std::uint32_t kStrokeDark = 0x5A0808;
constexpr std::uint32_t kWhite = 0xFFFFFF;

// The "Z": its top bar, its diagonal and its bottom bar.
struct Segment {
    double ax, ay, bx, by;
};
constexpr std::array<Segment, 3> kZ = {{
    {10.5, 10.0, 21.5, 10.0},
    {21.0, 10.5, 11.0, 21.0},
    {10.5, 21.5, 21.5, 21.5},
}};

// Projects the point onto the segment's line and clamps t to [0, 1], so points past an end are
// measured to that end. The division needs a segment of nonzero length, as every entry of kZ has.
// For (16, 5) and the top bar: dx = 11, dy = 0, t = 0.5, nearest point (16, 10), distance 5.
double DistanceToSegment(double px, double py, const Segment& s) {
    const double dx = s.bx - s.ax, dy = s.by - s.ay;
    const double t =
        std::clamp(((px - s.ax) * dx + (py - s.ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    const double cx = s.ax + t * dx - px, cy = s.ay + t * dy - py;
    return std::sqrt(cx * cx + cy * cy);
}

// Starts far above any distance in the grid, so the first segment always sets it.
double DistanceToZ(double x, double y) {
    double d = 1e9;
    for (const Segment& s : kZ) d = std::min(d, DistanceToSegment(x, y, s));
    return d;
}

struct Rgb {
    double r, g, b;
};
// Keeps only the low 24 bits; any alpha byte is ignored.
Rgb ToRgb(std::uint32_t c) {
    return {double((c >> 16) & 0xFF), double((c >> 8) & 0xFF), double(c & 0xFF)};
}
// Linear per channel without rounding: t = 0 gives a, t = 1 gives b. RenderIcon rounds after
// averaging.
Rgb Mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
// Below the first stop or beyond the last, the end colour holds (as SVG pads); otherwise the first
// stop at or past `at` is blended with the one before. At 5 among the glow stops: i = 2, t = (5 -
// 3) / 4 = 0.5, halfway from 0xFFF29A to 0xFFD830.
template <std::size_t N>
Rgb Gradient(const std::array<Stop, N>& stops, double at) {
    if (at <= stops.front().at) return ToRgb(stops.front().rgb);
    for (std::size_t i = 1; i < N; ++i) {
        if (at <= stops[i].at) {
            const double t = (at - stops[i - 1].at) / (stops[i].at - stops[i - 1].at);
            return Mix(ToRgb(stops[i - 1].rgb), ToRgb(stops[i].rgb), t);
        }
    }
    return ToRgb(stops.back().rgb);
}

// The colour of the drawing at a point, and whether the point is painted.
bool Sample(double x, double y, Rgb& out) {
    // A false return marks the point as unpainted; RenderIcon turns the share of painted samples
    // into alpha.
    const double r = std::hypot(x - kCentre, y - kCentre);
    if (r > kBezelRadius) return false;
    if (r > kOutlineRadius) {
        const double t = ((x + y) / 2 - kSteelFrom) / (kSteelTo - kSteelFrom);
        out = Gradient(kSteelStops, t);
        return true;
    }
    if (r > kLampRadius) {
        out = ToRgb(kOutline);
        return true;
    }
    // The lamp's layers overwrite one another in the SVG's element order: glow, red ring, sparkle,
    // the Z's shadow, the Z. Reordering these lines would make the pixels differ from the SVG.
    out = Gradient(kGlowStops, std::hypot(x - kGlowX, y - kGlowY));
    // A blend rather than a replacement, matching the SVG ring's stroke-opacity over the glow.
    if (r > kLampRadius - kGlowWidth) out = Mix(out, ToRgb(kGlowRed), kGlowOpacity);
    if (std::hypot(x - kSparkleX, y - kSparkleY) < kSparkleRadius) out = ToRgb(kWhite);
    if (DistanceToZ(x - kShadowOffset, y - kShadowOffset) < kStrokeHalfWidth)
        out = ToRgb(kStrokeDark);
    if (DistanceToZ(x, y) < kStrokeHalfWidth) out = ToRgb(kStroke);
    return true;
}

// Eight bytes fit "#", six hex digits and the terminator; the mask keeps the value to six digits.
std::string Hex(std::uint32_t rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(rgb & 0xFFFFFF));
    return text;
}

// %g gives at most six significant digits and drops trailing zeros, so 11.0 prints as "11".
std::string Num(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// One "M x y L x y" per segment, each end moved by `offset`; with offset 1 the top bar becomes
// "M11.5 11L22.5 11".
std::string ZPath(double offset) {
    std::string d;
    for (const Segment& s : kZ) {
        d.append("M").append(Num(s.ax + offset)).append(" ").append(Num(s.ay + offset));
        d.append("L").append(Num(s.bx + offset)).append(" ").append(Num(s.by + offset));
    }
    return d;
}

}  // namespace

std::string MakeIconSvg() {
    std::string svg;
    svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg +=
        "<!-- Zelvona Quindo Simulator: the program icon, a lamp with a \"Z\".\n"
        "     Made by tools/make_icon; MIT licence, see LICENSE. -->\n";
    svg +=
        "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"32\" height=\"32\" "
        "viewBox=\"0 0 32 32\">\n";
    svg += "  <defs>\n";
    svg += "    <linearGradient id=\"steel\" gradientUnits=\"userSpaceOnUse\" x1=\"" +
           Num(kSteelFrom) + "\" y1=\"" + Num(kSteelFrom) + "\" x2=\"" + Num(kSteelTo) +
           "\" y2=\"" + Num(kSteelTo) + "\">\n";
    for (const Stop& s : kSteelStops) {
        svg += "      <stop offset=\"" + Num(s.at) + "\" stop-color=\"" + Hex(s.rgb) + "\"/>\n";
    }
    svg += "    </linearGradient>\n";
    // With the radius at the last stop, each offset is its distance divided by 18, giving the same
    // colours at the same distances as Gradient.
    const double glowRadius = kGlowStops.back().at;
    svg += "    <radialGradient id=\"glow\" gradientUnits=\"userSpaceOnUse\" cx=\"" + Num(kGlowX) +
           "\" cy=\"" + Num(kGlowY) + "\" r=\"" + Num(glowRadius) + "\">\n";
    for (const Stop& s : kGlowStops) {
        svg += "      <stop offset=\"" + Num(s.at / glowRadius) + "\" stop-color=\"" + Hex(s.rgb) +
               "\"/>\n";
    }
    svg += "    </radialGradient>\n";
    svg += "  </defs>\n";
    const std::string c = Num(kCentre);
    svg += "  <circle cx=\"" + c + "\" cy=\"" + c + "\" r=\"" + Num(kBezelRadius) +
           "\" fill=\"url(#steel)\"/>\n";
    svg += "  <circle cx=\"" + c + "\" cy=\"" + c + "\" r=\"" + Num(kOutlineRadius) + "\" fill=\"" +
           Hex(kOutline) + "\"/>\n";
    svg += "  <circle cx=\"" + c + "\" cy=\"" + c + "\" r=\"" + Num(kLampRadius) +
           "\" fill=\"url(#glow)\"/>\n";
    // The ring's stroke is centred half its width inside the lamp's edge, so it covers exactly the
    // band that Sample tints.
    svg += "  <circle cx=\"" + c + "\" cy=\"" + c + "\" r=\"" + Num(kLampRadius - kGlowWidth / 2) +
           "\" fill=\"none\" stroke=\"" + Hex(kGlowRed) + "\" stroke-opacity=\"" +
           Num(kGlowOpacity) + "\" stroke-width=\"" + Num(kGlowWidth) + "\"/>\n";
    svg += "  <circle cx=\"" + Num(kSparkleX) + "\" cy=\"" + Num(kSparkleY) + "\" r=\"" +
           Num(kSparkleRadius) + "\" fill=\"" + Hex(kWhite) + "\"/>\n";
    // Begins by closing the d attribute's quote and ends inside stroke=", so each path line
    // appends its colour and the closing "/>.
    const std::string stroke = "\" fill=\"none\" stroke-width=\"" + Num(2 * kStrokeHalfWidth) +
                               "\" stroke-linecap=\"round\" stroke=\"";
    svg += "  <path d=\"" + ZPath(kShadowOffset) + stroke + Hex(kStrokeDark) + "\"/>\n";
    svg += "  <path d=\"" + ZPath(0) + stroke + Hex(kStroke) + "\"/>\n";
    svg += "</svg>\n";
    return svg;
}

// unit maps pixels to the grid; samples sit at the centres of an 8 x 8 subgrid, so at size 16
// (unit 2) the first sample of pixel (0, 0) is at 0.125. Colour is averaged over painted samples
// only and alpha is the painted share: 32 of 64 gives lround(127.5) = 128.
std::vector<std::uint32_t> RenderIcon(int size) {
    constexpr int kSamples = 8;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) *
                                      static_cast<std::size_t>(size));
    const double unit = 32.0 / size;
    for (int row = 0; row < size; ++row) {
        for (int col = 0; col < size; ++col) {
            double r = 0, g = 0, b = 0;
            int painted = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    Rgb c;
                    if (Sample((col + (sx + 0.5) / kSamples) * unit,
                               (row + (sy + 0.5) / kSamples) * unit, c)) {
                        r += c.r;
                        g += c.g;
                        b += c.b;
                        ++painted;
                    }
                }
            }
            // A pixel with no painted sample stays 0, transparent black.
            std::uint32_t argb = 0;
            if (painted > 0) {
                auto channel = [&](double sum) {
                    return static_cast<std::uint32_t>(std::lround(sum / painted));
                };
                const auto alpha = static_cast<std::uint32_t>(
                    std::lround(255.0 * painted / (kSamples * kSamples)));
                argb = alpha << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
            }
            pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(size) +
                   static_cast<std::size_t>(col)] = argb;
        }
    }
    return pixels;
}

// inner rounds size * share; 512 * 0.72 = 368.64 gives 369 and offset (512 - 369) / 2 = 71, so the
// odd pixel goes to the right and bottom margins.
std::vector<std::uint32_t> RenderIconOnGround(int size, double share, std::uint32_t ground) {
    const int inner = static_cast<int>(std::lround(size * share));
    const int offset = (size - inner) / 2;
    const std::vector<std::uint32_t> lamp = RenderIcon(inner);
    std::vector<std::uint32_t> pixels(
        static_cast<std::size_t>(size) * static_cast<std::size_t>(size), 0xFF000000u | ground);
    for (int row = 0; row < inner; ++row) {
        for (int col = 0; col < inner; ++col) {
            const std::uint32_t over =
                lamp[static_cast<std::size_t>(row) * static_cast<std::size_t>(inner) +
                     static_cast<std::size_t>(col)];
            const std::uint32_t alpha = over >> 24;
            std::uint32_t argb = 0xFF000000u;
            for (const int shift : {16, 8, 0}) {
                const std::uint32_t top = (over >> shift) & 0xFF, below = (ground >> shift) & 0xFF;
                // Straight alpha over the opaque ground, +127 rounding the division by 255; alpha
                // 128, top 255, ground 0xEC gives 62739 / 255 = 246.
                argb |= ((top * alpha + below * (255 - alpha) + 127) / 255) << shift;
            }
            pixels[static_cast<std::size_t>(row + offset) * static_cast<std::size_t>(size) +
                   static_cast<std::size_t>(col + offset)] = argb;
        }
    }
    return pixels;
}

}  // namespace zq::tools
