// The PNG icon as Qt reads it: the same 32 x 32 drawing in the same 16
// colours as the generator's.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "icon_art.h"
#include "icon_scalable.h"

TEST(IconImage, IsTheGeneratorsDrawing) {
    const QImage image(QStringLiteral(ZQ_RESOURCES_DIR "/icon.png"));
    ASSERT_FALSE(image.isNull()) << "resources/icon.png does not load";
    ASSERT_EQ(image.size(), QSize(32, 32));
    EXPECT_EQ(image.format(), QImage::Format_Indexed8);
    EXPECT_LE(image.colorCount(), 16);
    const zq::tools::IconArt art = zq::tools::MakeIconArt();
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QRgb want = art.palette[art.pixels[static_cast<std::size_t>(y * 32 + x)]];
            const QRgb got = image.pixel(x, y);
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
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const QRgb w = want[static_cast<std::size_t>(y * size + x)];
                const QRgb g = argb.pixel(x, y);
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
