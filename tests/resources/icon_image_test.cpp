// The PNG icon as Qt reads it: the same 32 x 32 drawing in the same 16
// colours as the generator's.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cmath>
#include <vector>

#include "icon_art.h"
#include "icon_scalable.h"

TEST(IconImage, IsTheGeneratorsDrawing) {
    // The icon must load as a 32 x 32, 8-bit indexed image with at most 16 colours.
    const QImage image(QStringLiteral(ZQ_RESOURCES_DIR "/icon.png"));
    ASSERT_FALSE(image.isNull()) << "resources/icon.png does not load";
    ASSERT_EQ(image.size(), QSize(32, 32));
    EXPECT_EQ(image.format(), QImage::Format_Indexed8);
    EXPECT_LE(image.colorCount(), 16);
    const zq::tools::IconArt art = zq::tools::MakeIconArt();
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // The art stores palette indices row by row, so pixel (x, y) is at y * 32 + x.
            const QRgb want = art.palette[art.pixels[static_cast<std::size_t>(y * 32 + x)]];
            const QRgb got = image.pixel(x, y);
            // Where the art is fully transparent only the alpha is compared, since the colour of
            // an invisible pixel may differ without showing.
            if (qAlpha(want) == 0) {
                ASSERT_EQ(qAlpha(got), 0) << x << "," << y;
            } else {
                ASSERT_EQ(got, want) << x << "," << y;
            }
        }
    }
}

// The desktop's icons at each size are the generator's smooth drawing.
TEST(DesktopIcons, AreTheGeneratorsDrawingAtEachSize) {
    for (int size : zq::tools::kDesktopIconSizes) {
        SCOPED_TRACE(size);
        const QImage image(QStringLiteral(ZQ_RESOURCES_DIR "/icons/zqsim-%1.png").arg(size));
        ASSERT_FALSE(image.isNull()) << "missing: run make_icon";
        ASSERT_EQ(image.size(), QSize(size, size));
        ASSERT_TRUE(image.hasAlphaChannel());
        const std::vector<std::uint32_t> want = zq::tools::RenderIcon(size);
        // Converting to ARGB32 makes pixel() give values comparable with RenderIcon's, whatever
        // format the PNG was read into.
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const QRgb w = want[static_cast<std::size_t>(y * size + x)];
                const QRgb g = argb.pixel(x, y);
                // Alpha must match at every pixel, and the full colour only where the pixel is
                // visible.
                ASSERT_EQ(qAlpha(g), qAlpha(w)) << x << "," << y;
                if (qAlpha(w) != 0) {
                    ASSERT_EQ(g, w) << x << "," << y;
                }
            }
        }
        // Round: transparent corners, an opaque middle.
        EXPECT_EQ(qAlpha(argb.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(argb.pixel(size / 2, size / 2)), 255);
    }
}

// The web edition's icons are the generator's: the plain ones round on a
// transparent ground, the ones a launcher crops opaque to the edge.
TEST(WebIcons, AreTheGeneratorsDrawing) {
    using namespace zq::tools;
    // One expected icon: its file, its side, the generator's pixels for it, and whether its
    // corners are opaque ground rather than transparent.
    struct Case {
        QString file;
        int size;
        std::vector<std::uint32_t> want;
        bool opaque;
    };
    std::vector<Case> cases;
    for (int size : kWebIconSizes)
        cases.push_back({QStringLiteral("icon-%1.png").arg(size), size, RenderIcon(size), false});
    // The maskable icon and the Apple touch icon are drawn on kWebIconGround, each at its own
    // share of the side.
    cases.push_back({QStringLiteral("icon-maskable-%1.png").arg(kWebMaskableSize), kWebMaskableSize,
                     RenderIconOnGround(kWebMaskableSize, kMaskableShare, kWebIconGround), true});
    cases.push_back({QStringLiteral("apple-touch-icon.png"), kAppleTouchSize,
                     RenderIconOnGround(kAppleTouchSize, kAppleTouchShare, kWebIconGround), true});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const QImage image(QStringLiteral(ZQ_RESOURCES_DIR "/web/") + c.file);
        ASSERT_FALSE(image.isNull()) << "missing: run make_icon";
        ASSERT_EQ(image.size(), QSize(c.size, c.size));
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < c.size; ++y) {
            for (int x = 0; x < c.size; ++x) {
                const QRgb w = c.want[static_cast<std::size_t>(y * c.size + x)];
                const QRgb g = argb.pixel(x, y);
                ASSERT_EQ(qAlpha(g), qAlpha(w)) << x << "," << y;
                if (qAlpha(w) != 0) {
                    ASSERT_EQ(g, w) << x << "," << y;
                }
            }
        }
        const QRgb corner = argb.pixel(0, 0);
        EXPECT_EQ(qAlpha(corner), c.opaque ? 255 : 0);
        if (c.opaque) {
            // The mask drops the alpha byte, so the corner's colour must be exactly the ground.
            EXPECT_EQ(corner & 0xFFFFFFu, kWebIconGround);
        }
    }
}

// A maskable icon keeps its picture inside the middle circle of 80 % of its
// side, which every launcher's shape leaves whole: outside it, only ground.
TEST(WebIcons, MaskableLampStaysInTheSafeCircle) {
    using namespace zq::tools;
    const int size = kWebMaskableSize;
    const std::vector<std::uint32_t> pixels =
        RenderIconOnGround(size, kMaskableShare, kWebIconGround);
    // A radius of 0.4 of the side is a circle 80 % of the side across; distances are measured from
    // pixel centres, hence the + 0.5.
    const double centre = size / 2.0, safe = 0.4 * size;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (std::hypot(x + 0.5 - centre, y + 0.5 - centre) <= safe) continue;
            // Every pixel outside the circle must be the fully opaque ground, with no trace of the
            // drawing.
            ASSERT_EQ(pixels[static_cast<std::size_t>(y * size + x)], 0xFF000000u | kWebIconGround)
                << x << "," << y;
        }
    }
}
