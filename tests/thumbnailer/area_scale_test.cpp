/*
 * Checks scaleToFit with two tables: one of small images whose output pixels can be worked out by
 * hand, one of larger single-colour images that pins down the output dimensions. Both compare
 * width, height and the complete pixel bytes, so a rounding difference of one shows up as a
 * failure. Images are four bytes a pixel, red, green, blue, alpha, top row first.
 */
#include "thumbnailer/area_scale.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tolvane {
namespace {

using Pixels = std::vector<uint8_t>;

PreviewImage imageOf(uint32_t width, uint32_t height, Pixels pixels) {
    return PreviewImage{width, height, std::move(pixels)};
}

// A width x height image of one opaque colour.
PreviewImage filled(uint32_t width, uint32_t height, uint8_t red, uint8_t green, uint8_t blue) {
    Pixels pixels;
    // Widening width first makes the product a size_t, so it is not cut to 32 bits where size_t is
    // wider.
    for (size_t i = 0; i < size_t{width} * height; ++i) {
        pixels.insert(pixels.end(), {red, green, blue, 0xFF});
    }
    return imageOf(width, height, pixels);
}

// One source scaled to size and the exact image it must give; name is printed when a comparison
// fails.
struct PixelCase {
    std::string name;
    PreviewImage source;
    uint32_t size;
    PreviewImage expected;
};

TEST(AreaScaleTest, EachOutputPixelIsTheMeanOfTheAreaItCovers) {
    // Worked values: the four reds 0, 100, 200, 255 average 138.75, giving 139, and the greens 0,
    // 1, 2, 2 average 1.25, giving 1. From 3 to 2 pixels each output covers 1.5 sources, so the
    // left one is (0 x 1 + 90 x 0.5) / 1.5 = 30. Colours are weighted by alpha: the opaque red
    // alone sets the colour, while alpha is 255 / 2 = 127.5, giving 128. In the last case 2 x 2
    // needs 16 bytes and gets 4.
    const std::vector<PixelCase> cases = {
        {"2x2 blocks of one colour keep it exactly",
         imageOf(4, 2, {10, 20, 30, 255, 10, 20, 30, 255, 200, 0, 0, 255, 200, 0, 0, 255, //
                        10, 20, 30, 255, 10, 20, 30, 255, 200, 0, 0, 255, 200, 0, 0, 255}),
         2, imageOf(2, 1, {10, 20, 30, 255, 200, 0, 0, 255})},
        {"a block of four values gives their rounded mean",
         imageOf(2, 2, {0, 0, 0, 255, 100, 1, 0, 255, 200, 2, 0, 255, 255, 2, 1, 255}), 1,
         imageOf(1, 1, {139, 1, 0, 255})},
        {"a source pixel cut by an edge counts for the part inside: 3 -> 2 weighs 2:1 and 1:2",
         imageOf(3, 1, {0, 0, 0, 255, 90, 90, 90, 255, 180, 180, 180, 255}), 2,
         imageOf(2, 1, {30, 30, 30, 255, 150, 150, 150, 255})},
        {"a transparent pixel lends no colour; alpha is the plain mean",
         imageOf(2, 1, {255, 0, 0, 255, 0, 255, 0, 0}), 1, imageOf(1, 1, {255, 0, 0, 128})},
        {"wholly transparent stays black and transparent", imageOf(2, 1, {9, 9, 9, 0, 7, 7, 7, 0}),
         1, imageOf(1, 1, {0, 0, 0, 0})},
        {"an image that fits is not enlarged", filled(3, 2, 1, 2, 3), 128, filled(3, 2, 1, 2, 3)},
        {"an empty image stays empty", PreviewImage{}, 128, PreviewImage{}},
        {"size 0 gives nothing", filled(2, 2, 1, 2, 3), 0, PreviewImage{}},
        {"pixels that do not match the size give nothing", imageOf(2, 2, {1, 2, 3, 4}), 1,
         PreviewImage{}},
    };
    for (const PixelCase& test : cases) {
        const PreviewImage scaled = scaleToFit(test.source, test.size);
        EXPECT_EQ(scaled.width, test.expected.width) << test.name;
        EXPECT_EQ(scaled.height, test.expected.height) << test.name;
        EXPECT_EQ(scaled.pixels, test.expected.pixels) << test.name;
    }
}

// size bounds the longer side; the expected dimensions follow from it.
struct SizeCase {
    uint32_t width, height, size;
    uint32_t expectedWidth, expectedHeight;
};

TEST(AreaScaleTest, TheLongerSideBecomesSizeAndProportionsStay) {
    // For 300 x 200 at 128 the height is 200 x 128 / 300 = 85.33, giving 85. For 1000 x 1 at 10 it
    // would be 0.01, but a side does not shrink below one pixel.
    const std::vector<SizeCase> cases = {
        {256, 256, 128, 128, 128}, {256, 256, 100, 100, 100}, {256, 64, 128, 128, 32},
        {64, 256, 128, 32, 128},   {300, 200, 128, 128, 85},  {1000, 1, 10, 10, 1},
        {256, 256, 1, 1, 1},
    };
    for (const SizeCase& test : cases) {
        const PreviewImage scaled =
            scaleToFit(filled(test.width, test.height, 40, 80, 120), test.size);
        EXPECT_EQ(scaled.width, test.expectedWidth) << test.width << "x" << test.height;
        EXPECT_EQ(scaled.height, test.expectedHeight) << test.width << "x" << test.height;
        // One colour stays that colour, whatever the weights.
        EXPECT_EQ(scaled.pixels,
                  filled(test.expectedWidth, test.expectedHeight, 40, 80, 120).pixels)
            << test.width << "x" << test.height;
    }
}

} // namespace
} // namespace tolvane
