/*
 * Writes maps to a temporary folder and reads their pictures back by path alone, as red, green,
 * blue and alpha bytes. The custom preview comes from the TGA member at its own size; the minimap
 * joins the BLP picture with the icon markers at 256 x 256. A map without pictures, an absent file
 * and a null path must all give no image.
 */
#include "mapinfo/preview_readers.h"
#include "tests/mapinfo/map_fixture.h"
#include "tests/support/map_members.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

TEST(PreviewReaders, ReadEachPictureOfAMapByItsPath) {
    test::TempDir folder;
    std::vector<uint8_t> custom;
    // 128 pixels whose red byte counts from 0 to 127, so a pixel out of place shows up in the
    // comparison.
    for (int i = 0; i < 16 * 8; ++i) {
        custom.insert(custom.end(), {static_cast<uint8_t>(i), 1, 2, 255});
    }
    test::MapContents map = test::sampleMap("Pictures");
    map.preview = test::buildBlp(test::encodeJpeg4(test::knownPicture(), 256, 256), 0, 572);
    // The fourth colour byte is 0 on purpose: the result below must be opaque all the same.
    map.icons = test::buildMmp({{2, 64, 64, {0x10, 0x20, 0x30, 0}}});
    map.customPreview = test::buildTga(custom, 16, 8);
    const std::string both = test::writeMap(folder.path(), "both.w3x", map).string();
    const std::string none =
        test::writeMap(folder.path(), "none.w3x", test::sampleMap("No")).string();

    const std::optional<PreviewImage> customImage = readCustomPreview(both.c_str());
    ASSERT_TRUE(customImage);
    EXPECT_EQ(customImage->width, 16u);
    EXPECT_EQ(customImage->height, 8u);
    EXPECT_EQ(customImage->pixels, custom);

    const std::optional<PreviewImage> minimap = readMinimapPreview(both.c_str());
    ASSERT_TRUE(minimap);
    EXPECT_EQ(minimap->width, 256u);
    EXPECT_EQ(minimap->height, 256u);
    // The marker's blue, green, red bytes come out as red, green, blue, opaque.
    const uint8_t* marker = minimap->pixels.data() + (64 * 256 + 64) * 4;
    EXPECT_EQ(std::vector<uint8_t>(marker, marker + 4),
              (std::vector<uint8_t>{0x30, 0x20, 0x10, 255}));
    // Away from it, the known picture (blue = x, green = y), give or take the JPEG.
    const uint8_t* pixel = minimap->pixels.data() + (30 * 256 + 100) * 4;
    // Point (100, 30) lies well above the marker, which covers rows 62 to 66.
    EXPECT_NEAR(pixel[2], 100, 8);
    EXPECT_NEAR(pixel[1], 30, 8);

    EXPECT_FALSE(readCustomPreview(none.c_str()));
    EXPECT_FALSE(readMinimapPreview(none.c_str()));
    EXPECT_FALSE(readCustomPreview((folder.path() / "absent.w3x").c_str()));
    EXPECT_FALSE(readMinimapPreview(nullptr));
}

} // namespace
} // namespace tolvane
