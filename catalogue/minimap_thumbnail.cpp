#include "catalogue/minimap_thumbnail.h"

#include "mapinfo/jpeg_codec.h"

#include <array>
#include <bit>
#include <cstring>

namespace tolvane {
namespace {

constexpr size_t Step = MinimapImage::Width / ThumbnailSide;
constexpr int JpegQuality = 85;

} // namespace

std::vector<uint8_t> reduceMinimap(const MinimapImage& image) {
    static_assert(Step == 4 && MinimapImage::BytesPerPixel == 4);
    static_assert(std::endian::native == std::endian::little);
    constexpr size_t RowBytes = MinimapImage::Width * MinimapImage::BytesPerPixel;
    std::vector<uint8_t> rgb(ThumbnailSide * ThumbnailSide * 3);
    std::array<uint16_t, RowBytes> columnSums;
    for (size_t y = 0; y < ThumbnailSide; ++y) {
        // The band of four source rows summed byte by byte in one pass (16 bits hold the sum of
        // sixteen bytes), then each block of four pixels summed and divided.
        const uint8_t* row = image.pixels.data() + y * Step * RowBytes;
        for (size_t i = 0; i < RowBytes; ++i) {
            columnSums[i] = static_cast<uint16_t>(row[i] + row[RowBytes + i] +
                                                  row[2 * RowBytes + i] + row[3 * RowBytes + i]);
        }
        // A pixel's four sums fill 64 bits, so the four pixels of a block are summed with three
        // additions (no sum carries into the next: each is at most 16 x 255).
        uint8_t* out = rgb.data() + y * ThumbnailSide * 3;
        for (size_t x = 0; x < ThumbnailSide; ++x) {
            std::array<uint64_t, 4> pixels;
            std::memcpy(pixels.data(), columnSums.data() + x * 16, sizeof pixels);
            const uint64_t sum = pixels[0] + pixels[1] + pixels[2] + pixels[3];
            // The image is blue, green, red; the thumbnail red, green, blue.
            out[x * 3] = static_cast<uint8_t>(((sum >> 32) & 0xFFFF) / 16);
            out[x * 3 + 1] = static_cast<uint8_t>(((sum >> 16) & 0xFFFF) / 16);
            out[x * 3 + 2] = static_cast<uint8_t>((sum & 0xFFFF) / 16);
        }
    }
    return rgb;
}

std::vector<uint8_t> thumbnailJpeg(const MinimapImage& image) {
    const std::vector<uint8_t> rgb = reduceMinimap(image);
    return encodeJpeg(rgb.data(), ThumbnailSide, ThumbnailSide, JpegQuality);
}

} // namespace tolvane
