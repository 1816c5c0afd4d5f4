// The PNG icon as Qt reads it: the same 32 x 32 drawing in the same 16
// colours as the generator's.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "icon_art.h"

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
