#include "shell/qt/previewpainting.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <gtest/gtest.h>

namespace tolvane {
namespace {

bool near(const QColor& shown, const QColor& expected) {
    return std::abs(shown.red() - expected.red()) < 40 &&
           std::abs(shown.green() - expected.green()) < 40 &&
           std::abs(shown.blue() - expected.blue()) < 40;
}

// A dark purple marker, the hardest colour to see on a dark map, painted over the minimap shown
// at scale 1 and 2 on black and on white ground: its colour, then a light and a dark rim, all
// growing with the scale. Along the row through its centre, k painted pixels to the right.
TEST(PreviewPainting, StartMarkersHaveALightAndADarkRimAndGrowWithThePicture) {
    const QColor purple(0x54, 0x00, 0x81);
    const StartMarker marker{100, 60, 0x54, 0x00, 0x81};
    const QColor white(255, 255, 255);
    const QColor black(0, 0, 0);
    struct Case {
        int scale;
        std::vector<std::pair<int, QColor>> along; // k and the colour painted there
        int groundFrom;                            // from this k on, the ground is untouched
    };
    const std::vector<Case> cases = {
        {1, {{0, purple}, {2, purple}, {3, white}, {4, black}}, 5},
        {2,
         {{1, purple}, {4, purple}, {5, purple}, {6, white}, {7, white}, {8, black}, {9, black}},
         10},
    };
    for (const Case& c : cases) {
        for (const QColor& ground : {black, white}) {
            SCOPED_TRACE(testing::Message() << "scale " << c.scale << " on " << ground.red());
            // The picture's rectangle sits away from the image's origin, as in the window.
            const QRect picture(7, 5, 256 * c.scale, 256 * c.scale);
            QImage image(picture.right() + 8, picture.bottom() + 8, QImage::Format_RGB32);
            image.fill(ground);
            QPainter painter(&image);
            paintStartMarkers(painter, picture, std::span(&marker, 1));
            painter.end();
            // The painted pixel at which the marker's minimap pixel starts.
            const int left = picture.left() + marker.x * c.scale;
            const int row = picture.top() + marker.y * c.scale + c.scale / 2;
            for (const auto& [k, colour] : c.along) {
                EXPECT_TRUE(near(image.pixelColor(left + k, row), colour))
                    << "k = " << k << ": " << image.pixelColor(left + k, row).name().toStdString();
            }
            EXPECT_EQ(image.pixelColor(left + c.groundFrom, row), ground);
            EXPECT_EQ(image.pixelColor(left, row - 3 * c.groundFrom), ground);
        }
    }
}

TEST(PreviewPainting, APictureIsFittedCentredAndWholeScalesAreCounted) {
    const QRect area(273, 8, 256, 256);
    EXPECT_EQ(fittedRect(QSize(64, 64), area), area);
    EXPECT_EQ(fittedRect(QSize(200, 100), area), QRect(273, 72, 256, 128));
    EXPECT_EQ(fittedRect(QSize(100, 400), area), QRect(369, 8, 64, 256));
    EXPECT_EQ(pictureScale(area), 1);
    EXPECT_EQ(pictureScale(QRect(0, 0, 768, 768)), 3);
    EXPECT_EQ(pictureScale(QRect(0, 0, 100, 100)), 1);
}

} // namespace
} // namespace tolvane
