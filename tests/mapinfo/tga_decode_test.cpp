/*
 * Encodes a small picture in several TGA layouts and checks that the decoder gives back the same
 * red, green, blue and alpha bytes, top row first, whatever the layout. Refusals are tested by
 * changing single header fields of a good file, so that each case differs from it in one respect.
 * Files whose pixels are cut short are still decoded as far as they go.
 */
#include "mapinfo/tga_decode.h"
#include "tests/support/map_members.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

using test::buildTga;
using test::TgaLayout;

// A 5 x 3 picture with a run of equal pixels in each row and distinct pixels elsewhere, so
// that both run-length packet kinds appear and a flipped or shifted row shows.
std::vector<uint8_t> smallPicture() {
    std::vector<uint8_t> rgba;
    for (uint8_t y = 0; y < 3; ++y) {
        for (uint8_t x = 0; x < 5; ++x) {
            const bool run = x >= 2;
            // Red depends on both x and y, green on the row and blue on the column. For example,
            // (1, 2) is 12, 52, 40, 255. Alpha is 128 from the third column on, which a 24-bit
            // file can't carry.
            rgba.insert(rgba.end(),
                        {static_cast<uint8_t>(run ? 200 : 10 * x + y), static_cast<uint8_t>(50 + y),
                         static_cast<uint8_t>(x * 40), static_cast<uint8_t>(run ? 128 : 255)});
        }
    }
    return rgba;
}

// Gives the expected result for 24-bit files: they store no alpha, so the decoder has to fill in
// 255.
std::vector<uint8_t> opaque(std::vector<uint8_t> rgba) {
    for (size_t i = 3; i < rgba.size(); i += 4) {
        rgba[i] = 0xFF;
    }
    return rgba;
}

TEST(Tga, DecodesEachKindToTheSamePicture) {
    const std::vector<uint8_t> picture = smallPicture();
    struct Kind {
        const char* name;
        TgaLayout layout;
    };
    for (const Kind& kind :
         {Kind{"32-bit", {32, false, false}}, Kind{"32-bit top first", {32, false, true}},
          Kind{"24-bit", {24, false, false}}, Kind{"32-bit run-length", {32, true, false}},
          Kind{"24-bit run-length top first", {24, true, true}}}) {
        const std::optional<PreviewImage> image = decodeTga(buildTga(picture, 5, 3, kind.layout));
        ASSERT_TRUE(image) << kind.name;
        EXPECT_EQ(image->width, 5u) << kind.name;
        EXPECT_EQ(image->height, 3u) << kind.name;
        EXPECT_EQ(image->pixels, kind.layout.bitsPerPixel == 24 ? opaque(picture) : picture)
            << kind.name;
    }
}

TEST(Tga, RefusesWhatIsNoPictureOrTooLarge) {
    const std::vector<uint8_t> good = buildTga(smallPicture(), 5, 3);
    // Overwrites the stated size, low byte first, and leaves the 5 x 3 pixel data as it was, so
    // the header and the data no longer agree.
    const auto withSize = [&good](uint16_t width, uint16_t height) {
        std::vector<uint8_t> tga = good;
        tga[12] = static_cast<uint8_t>(width);
        tga[13] = static_cast<uint8_t>(width >> 8);
        tga[14] = static_cast<uint8_t>(height);
        tga[15] = static_cast<uint8_t>(height >> 8);
        return tga;
    };
    std::vector<uint8_t> badType = good;
    badType[2] = 7;
    std::vector<uint8_t> badDepth = good;
    badDepth[16] = 13;
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
    };
    // The last claim would need 65535 * 65535 * 4 bytes, about 17 GB, so it has to be refused on
    // the stated size before memory is taken for it.
    for (const Case& c :
         {Case{"empty", {}}, Case{"header cut short", {good.begin(), good.begin() + 10}},
          Case{"unknown image type", badType}, Case{"unknown depth", badDepth},
          Case{"zero width", withSize(0, 3)}, Case{"one past the cap", withSize(MaxTgaSide + 1, 1)},
          Case{"a huge claim on a few bytes", withSize(65535, 65535)}}) {
        EXPECT_FALSE(decodeTga(c.file)) << c.name;
    }
    EXPECT_TRUE(decodeTga(withSize(MaxTgaSide, 1))) << "the cap itself is taken";
}

TEST(Tga, PixelsCutShortDecodeWithinTheFile) {
    // The rows that are there decode; the sanitizer build checks nothing past the end is read.
    const std::vector<uint8_t> picture = smallPicture();
    // Both layouts store the top row first, so cutting the end of the file leaves that row whole.
    for (const TgaLayout& layout : {TgaLayout{32, false, true}, TgaLayout{32, true, true}}) {
        std::vector<uint8_t> tga = buildTga(picture, 5, 3, layout);
        tga.resize(tga.size() - 8);
        const std::optional<PreviewImage> image = decodeTga(tga);
        ASSERT_TRUE(image);
        // The image keeps its full stated size of 60 bytes even though the file ends early. Only
        // the first row, 20 bytes, is compared; what the missing pixels hold is left open.
        EXPECT_EQ(image->pixels.size(), 5u * 3 * 4);
        EXPECT_TRUE(std::equal(picture.begin(), picture.begin() + 20, image->pixels.begin()));
    }
}

} // namespace
} // namespace tolvane
