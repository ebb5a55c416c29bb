#include "mapinfo/jpeg_codec.h"
#include "mapinfo/minimap.h"
#include "tests/support/map_members.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <random>

namespace tolvane {
namespace {

using test::buildBlp;
using test::buildMmp;
using test::MmpIcon;

// Held on the heap because the pixels alone take 256 * 256 * 4 = 262144 bytes. Tests count on the
// zero fill to see what a call wrote.
std::unique_ptr<MinimapImage> blackImage() {
    return std::make_unique<MinimapImage>();
}

bool allBlack(const MinimapImage& image) {
    return std::all_of(image.pixels.begin(), image.pixels.end(), [](uint8_t b) { return b == 0; });
}

// Rows follow each other without padding, so pixel (100, 100) starts at byte (100 * 256 + 100) * 4
// = 102800.
const uint8_t* pixelAt(const MinimapImage& image, size_t x, size_t y) {
    return image.pixels.data() + (y * 256 + x) * 4;
}

// Encodes the known picture once for the whole suite. The tests share both vectors, so a test that
// wants damaged or shortened data must change a copy.
class Preview : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        picture = new std::vector<uint8_t>(test::knownPicture());
        stream = new std::vector<uint8_t>(test::encodeJpeg4(*picture, 256, 256));
    }
    static void TearDownTestSuite() {
        delete picture;
        delete stream;
    }
    static std::vector<uint8_t>* picture;
    static std::vector<uint8_t>* stream;
};
std::vector<uint8_t>* Preview::picture = nullptr;
std::vector<uint8_t>* Preview::stream = nullptr;

TEST_F(Preview, DecodesTheKnownPictureWithItsFourComponents) {
    auto image = blackImage();
    EXPECT_EQ(
        decodeJpeg(stream->data(), stream->size(), image->pixels.data(), image->pixels.size()),
        MinimapImage::ByteCount);
    // JPEG is lossy, so the largest difference in any single byte is bounded instead of asking for
    // equal pixels.
    int worst = 0;
    for (size_t i = 0; i < image->pixels.size(); ++i) {
        worst = std::max(worst, std::abs(int{image->pixels[i]} - int{(*picture)[i]}));
    }
    EXPECT_LE(worst, 8);
}

// Stores the low byte first: 0xFFFFFFF0 becomes F0 FF FF FF. The vector must already reach four
// bytes past the position, since nothing is grown here.
void setLE32(std::vector<uint8_t>& bytes, size_t position, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) {
        bytes[position + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// Shared headers of the lengths real maps state, directly before the first mipmap or after a
// gap; stated values that cannot fit fall back to a 624-byte header running to the end.
TEST_F(Preview, SharedHeaderOfTheStatedLengthGivesThePicture) {
    auto direct = blackImage();
    decodeJpeg(stream->data(), stream->size(), direct->pixels.data(), direct->pixels.size());
    struct Layout {
        const char* name;
        uint32_t headerLength;
        uint32_t gap;
        size_t corruptField = 0; // a field set to 0xFFFFFFF0 after building; 0 for none
    };
    for (const Layout& layout : {
             Layout{"624 contiguous", 624, 0},
             Layout{"624 after a gap", 624, 396},
             Layout{"580 contiguous", 580, 0},
             Layout{"572 after a gap", 572, 52},
             Layout{"10 contiguous", 10, 0},
             Layout{"1 after a gap", 1, 3},
             Layout{"corrupt header length", 624, 0, 156},
             Layout{"corrupt header length after a gap", 624, 100, 156},
             Layout{"corrupt mipmap size", 624, 8, 92},
         }) {
        std::vector<uint8_t> blp = buildBlp(*stream, layout.gap, layout.headerLength);
        if (layout.corruptField != 0) {
            setLE32(blp, layout.corruptField, 0xFFFFFFF0);
        }
        auto image = blackImage();
        const tl::expected<void, std::string> decoding = decodePreview(blp, blp.size(), *image);
        EXPECT_TRUE(decoding) << layout.name << (decoding ? "" : decoding.error());
        EXPECT_EQ(image->pixels, direct->pixels) << layout.name;
    }
}

TEST_F(Preview, BadLayoutsLeaveTheImageBlack) {
    const std::vector<uint8_t> good = buildBlp(*stream);
    struct Layout {
        const char* name;
        size_t length;       // bytes of the member kept
        int64_t firstMipmap; // stored at byte 28; -1 keeps the builder's
    };
    for (const Layout& layout :
         {Layout{"short", 783, -1}, Layout{"empty", 0, -1},
          Layout{"offset below the header", good.size(), 623},
          Layout{"offset past the end", good.size(), static_cast<int64_t>(good.size()) + 1},
          Layout{"huge offset", good.size(), 0xFFFFFFFF}}) {
        std::vector<uint8_t> blp(good.begin(),
                                 good.begin() + static_cast<std::ptrdiff_t>(layout.length));
        if (layout.firstMipmap >= 0) {
            setLE32(blp, 28, static_cast<uint32_t>(layout.firstMipmap));
        }
        auto image = blackImage();
        const tl::expected<void, std::string> decoding = decodePreview(blp, blp.size(), *image);
        ASSERT_FALSE(decoding) << layout.name;
        EXPECT_FALSE(decoding.error().empty()) << layout.name;
        EXPECT_TRUE(allBlack(*image)) << layout.name;
    }
}

TEST_F(Preview, CountBelowTheBlockSizeBoundsTheStream) {
    // Only the bytes read count: a block read short decodes nothing past them.
    std::vector<uint8_t> blp = buildBlp(*stream);
    auto image = blackImage();
    // The vector still holds the entire member, so only the count of 700 can stop the decoder.
    // That is under the 783 bytes refused as too short in the test above.
    decodePreview(blp, 700, *image);
    EXPECT_TRUE(allBlack(*image));
}

TEST_F(Preview, CorruptStreamKeepsTheRowsDecodedBeforeTheFault) {
    auto full = blackImage();
    decodeJpeg(stream->data(), stream->size(), full->pixels.data(), full->pixels.size());
    // Half the stream is enough for some rows and then runs out, which gives a failure after
    // pixels have already been written.
    std::vector<uint8_t> cut(stream->begin(),
                             stream->begin() + static_cast<std::ptrdiff_t>(stream->size() / 2));
    auto image = blackImage();
    std::string message;
    testing::internal::CaptureStderr();
    // The result is 0 although rows were written, so a caller can't take 0 to mean that the image
    // is unchanged.
    EXPECT_EQ(
        decodeJpeg(cut.data(), cut.size(), image->pixels.data(), image->pixels.size(), &message),
        0u);
    // The decoder's message comes back to the caller and never reaches standard error.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(message.empty());
    // 32 rows of 256 * 4 = 1024 bytes. This is a lower bound: the cut stream may give more rows,
    // but these must match the full decode exactly.
    const size_t rowsKept = 32 * 1024;
    EXPECT_TRUE(
        std::equal(image->pixels.begin(), image->pixels.begin() + rowsKept, full->pixels.begin()));

    // The markers still go over what was decoded.
    drawStartMarkers(buildMmp({MmpIcon{2, 100, 100, {1, 2, 3, 4}}}), *image);
    EXPECT_EQ(std::memcmp(pixelAt(*image, 100, 100), "\x01\x02\x03\x04", 4), 0);
}

// Damaged previews, each in a block of exactly its size: decoding ends, says why when it fails,
// and writes only the rows it decoded, from the image's first byte on, so every row past the
// first one left untouched stays untouched. The sanitizer build checks that nothing outside the
// block or the image is touched.
TEST_F(Preview, DamagedStreamsEndWithinTheirBlocks) {
    constexpr uint8_t Untouched = 0xA5;
    constexpr size_t RowBytes = MinimapImage::Width * MinimapImage::BytesPerPixel;
    const std::vector<uint8_t> good = buildBlp(*stream, 16);
    std::mt19937 random(20261215);
    int failures = 0;
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> blp = good;
        const size_t flips = 1 + random() % 8;
        for (size_t f = 0; f < flips; ++f) {
            const size_t at = 160 + random() % (blp.size() - 160);
            blp[at] = static_cast<uint8_t>(random());
        }
        if (round % 3 == 0) {
            blp.resize(800 + random() % (blp.size() - 800));
        }
        auto image = blackImage();
        image->pixels.fill(Untouched);
        const tl::expected<void, std::string> decoding = decodePreview(blp, blp.size(), *image);
        const bool decoded = decoding.has_value();
        EXPECT_TRUE(decoded || !decoding.error().empty()) << "round " << round;
        failures += decoded ? 0 : 1;
        const auto untouchedRow = [&](size_t row) {
            const auto start = image->pixels.begin() + static_cast<std::ptrdiff_t>(row * RowBytes);
            return std::all_of(start, start + RowBytes, [](uint8_t b) { return b == Untouched; });
        };
        size_t row = 0;
        while (row < MinimapImage::Height && !untouchedRow(row)) {
            ++row;
        }
        for (; row < MinimapImage::Height; ++row) {
            ASSERT_TRUE(untouchedRow(row)) << "round " << round << ", row " << row;
        }
    }
    EXPECT_GT(failures, 0); // the damage reaches the decoder
}

TEST(Jpeg, NotAStreamDecodesNothing) {
    auto image = blackImage();
    const std::vector<uint8_t> noise(2000, 0x5A);
    testing::internal::CaptureStderr();
    EXPECT_EQ(decodeJpeg(noise.data(), noise.size(), image->pixels.data(), image->pixels.size()),
              0u);
    // Ends the capture and drops the text. No message string is passed in this test, so what the
    // decoder prints is left open.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(decodeJpeg(noise.data(), 0, image->pixels.data(), image->pixels.size()), 0u);
    EXPECT_TRUE(allBlack(*image));
}

// Rows are packed by the picture's own width, not spaced to the 256-pixel rows of the destination.
// A 128 x 128 picture takes 65536 bytes, the first 64 rows of the image, and everything after them
// stays zero.
TEST(Jpeg, SmallerImageFillsItsRowsFromTheTop) {
    const std::vector<uint8_t> small(128 * 128 * 4, 200);
    const std::vector<uint8_t> stream = test::encodeJpeg4(small, 128, 128);
    auto image = blackImage();
    EXPECT_EQ(decodeJpeg(stream.data(), stream.size(), image->pixels.data(), image->pixels.size()),
              128u * 128u * 4u);
    EXPECT_NEAR(image->pixels[128 * 128 * 4 - 1], 200, 2);
    EXPECT_TRUE(std::all_of(image->pixels.begin() + 128 * 128 * 4, image->pixels.end(),
                            [](uint8_t b) { return b == 0; }));
}

TEST(Jpeg, AnEncodedImageDecodesToItsPixelsRowByRow) {
    // Not square, so that a row taken at the wrong stride shows; a band of colour per row.
    constexpr size_t Width = 40, Height = 24;
    std::vector<uint8_t> rgb(Width * Height * 3);
    for (size_t y = 0; y < Height; ++y) {
        for (size_t x = 0; x < Width; ++x) {
            uint8_t* pixel = rgb.data() + (y * Width + x) * 3;
            pixel[0] = y < Height / 2 ? 220 : 20;
            pixel[1] = 90;
            pixel[2] = y < Height / 2 ? 20 : 220;
        }
    }
    const std::vector<uint8_t> stream = encodeJpeg(rgb.data(), Width, Height, 95);
    ASSERT_FALSE(stream.empty());
    std::vector<uint8_t> decoded(rgb.size());
    EXPECT_EQ(decodeJpeg(stream.data(), stream.size(), decoded.data(), decoded.size()), rgb.size());
    // Away from the edge between the bands (chroma is stored at half size), each pixel keeps
    // its colour, at both ends of its row.
    for (const size_t y : {size_t{2}, Height - 3}) {
        for (const size_t x : {size_t{0}, Width - 1}) {
            const size_t at = (y * Width + x) * 3;
            for (size_t c = 0; c < 3; ++c) {
                EXPECT_NEAR(decoded[at + c], rgb[at + c], 6) << x << "," << y << "," << c;
            }
        }
    }

    const uint8_t pixel[3] = {1, 2, 3};
    EXPECT_TRUE(encodeJpeg(nullptr, 1, 1, 85).empty());
    EXPECT_TRUE(encodeJpeg(pixel, 0, 1, 85).empty());
    EXPECT_TRUE(encodeJpeg(pixel, 1, 0, 85).empty());
    EXPECT_TRUE(encodeJpeg(pixel, 70000, 1, 85).empty());
}

// Covers one column too many and one row too many as well as a picture twice the size each way.
// The image must stay black, so the size has to be refused before the first row is written, unlike
// a fault found midway.
TEST(Jpeg, ImageLargerThanTheDestinationIsRefused) {
    for (const auto& [width, height] :
         {std::pair{512, 512}, std::pair{257, 256}, std::pair{256, 257}}) {
        const std::vector<uint8_t> big(static_cast<size_t>(width * height * 4), 90);
        const std::vector<uint8_t> stream = test::encodeJpeg4(big, width, height);
        auto image = blackImage();
        EXPECT_EQ(
            decodeJpeg(stream.data(), stream.size(), image->pixels.data(), image->pixels.size()),
            0u);
        EXPECT_TRUE(allBlack(*image)) << width << " x " << height;
    }
}

struct MarkerCase {
    uint32_t x;
    uint32_t y;
    bool drawn;
};

// The limits apply to the pixel number 256 y + x, not to x and y apart. (3, 2) is 515 and drawn,
// (2, 2) is 514 and not; (253, 253) is 65021 and drawn, (254, 253) is 65022 and not. A marker
// reaches 2 * 256 + 2 = 514 pixels either way, so 65021 ends exactly on the last pixel, 65535.
TEST(StartMarkers, AreDrawnOnlyWithinTheLimits) {
    for (const MarkerCase& c :
         {MarkerCase{3, 2, true}, MarkerCase{2, 2, false}, MarkerCase{253, 253, true},
          MarkerCase{254, 253, false}, MarkerCase{0, 255, false}, MarkerCase{0xFFFFFFFF, 0, false},
          // 4 (256 y + x) wraps at 32 bits to pixel 600.
          MarkerCase{0x40000000u + 600, 0, true}}) {
        auto image = blackImage();
        const auto locations =
            drawStartMarkers(buildMmp({MmpIcon{2, c.x, c.y, {9, 9, 9, 9}}}), *image);
        // A location that is not drawn is still returned, with drawn set to false.
        ASSERT_EQ(locations.size(), 1u);
        EXPECT_EQ(locations[0].drawn, c.drawn) << c.x << ", " << c.y;
        EXPECT_EQ(allBlack(*image), !c.drawn) << c.x << ", " << c.y;
    }
}

TEST(StartMarkers, DrawThirteenPixelsInTheirColour) {
    auto image = blackImage();
    drawStartMarkers(buildMmp({MmpIcon{2, 10, 20, {0x10, 0x20, 0x30, 0x40}}}), *image);
    // The shape has 2 + 3 + 3 + 3 + 2 = 13 pixels and is centred on the icon, so for (10, 20) its
    // top left corner is (8, 18).
    const char* grid[5] = {"X...X", ".XXX.", ".XXX.", ".XXX.", "X...X"};
    size_t coloured = 0;
    // Counting over the whole image shows that no pixel outside the shape took the colour.
    for (size_t i = 0; i < MinimapImage::ByteCount / 4; ++i) {
        coloured += std::memcmp(image->pixels.data() + i * 4, "\x10\x20\x30\x40", 4) == 0;
    }
    EXPECT_EQ(coloured, 13u);
    for (size_t dy = 0; dy < 5; ++dy) {
        for (size_t dx = 0; dx < 5; ++dx) {
            const bool set =
                std::memcmp(pixelAt(*image, 8 + dx, 18 + dy), "\x10\x20\x30\x40", 4) == 0;
            EXPECT_EQ(set, grid[dy][dx] == 'X') << dx << ", " << dy;
        }
    }
}

TEST(StartMarkers, AtTheLeftEdgeContinueAtTheEndOfTheRowAbove) {
    auto image = blackImage();
    // Pixel (0, 10) is number 2560. One to the left is 2559, which is (255, 9); two up and two
    // left is 2560 - 514 = 2046, which is (254, 7); two down and two left is 2560 + 510 = 3070,
    // which is (254, 11).
    drawStartMarkers(buildMmp({MmpIcon{2, 0, 10, {7, 7, 7, 7}}}), *image);
    EXPECT_EQ(pixelAt(*image, 255, 9)[0], 7);  // left of (0, 10)
    EXPECT_EQ(pixelAt(*image, 254, 7)[0], 7);  // two steps up-left
    EXPECT_EQ(pixelAt(*image, 254, 11)[0], 7); // two steps down-left, on row 11 - 1
    EXPECT_EQ(pixelAt(*image, 0, 10)[0], 7);
}

TEST(StartMarkers, TypeIsTheFirstByteAndLaterRecordsWin) {
    auto image = blackImage();
    const auto locations = drawStartMarkers(
        buildMmp({MmpIcon{0x00ABCD02, 50, 50, {1, 1, 1, 1}}, MmpIcon{1, 60, 60, {2, 2, 2, 2}},
                  MmpIcon{2, 51, 50, {3, 3, 3, 3}}}),
        *image);
    // 0x00ABCD02 counts as type 2 because its lowest byte, stored first, is 2. The type 1 record
    // is neither drawn nor returned.
    ASSERT_EQ(locations.size(), 2u);
    // The two drawn markers are one pixel apart. Their middle rows cover x 49 to 51 and 50 to 52,
    // so 49 keeps the first colour and 50 shows the later one.
    EXPECT_EQ(pixelAt(*image, 49, 50)[0], 1);
    EXPECT_EQ(pixelAt(*image, 50, 50)[0], 3);
    EXPECT_EQ(pixelAt(*image, 60, 60)[0], 0);
}

TEST(StartMarkers, CountLargerThanTheRecordsReadsOnlyWhatIsThere) {
    auto image = blackImage();
    std::vector<uint8_t> mmp = buildMmp({MmpIcon{2, 30, 30, {5, 5, 5, 5}}}, 0xFFFFFFFF);
    mmp.resize(mmp.size() - 1); // the only record is cut short
    EXPECT_TRUE(drawStartMarkers(mmp, *image).empty());
    mmp = buildMmp({MmpIcon{2, 30, 30, {5, 5, 5, 5}}}, 1000);
    // The stated 1000 is only an upper bound: the one whole record present is used and reading
    // ends there.
    EXPECT_EQ(drawStartMarkers(mmp, *image).size(), 1u);
    EXPECT_TRUE(drawStartMarkers(std::vector<uint8_t>(7, 0xFF), *image).empty());
}

} // namespace
} // namespace tolvane
