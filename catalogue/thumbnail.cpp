#include "catalogue/thumbnail.h"

#include <png.h>

namespace tolvane {
namespace {

constexpr size_t Step = MinimapImage::Width / ThumbnailSide;

// The RGB pixels of the reduced image, rows top-down. Each band of Step source rows is summed
// into one row of sums, byte by byte, then divided.
std::vector<uint8_t> reduce(const MinimapImage& image) {
    constexpr size_t RowBytes = MinimapImage::Width * MinimapImage::BytesPerPixel;
    std::vector<uint8_t> rgb(ThumbnailSide * ThumbnailSide * 3);
    for (size_t y = 0; y < ThumbnailSide; ++y) {
        std::array<uint32_t, RowBytes> columnSums{};
        for (size_t dy = 0; dy < Step; ++dy) {
            const uint8_t* row = image.pixels.data() + (y * Step + dy) * RowBytes;
            for (size_t i = 0; i < RowBytes; ++i) {
                columnSums[i] += row[i];
            }
        }
        uint8_t* out = rgb.data() + y * ThumbnailSide * 3;
        for (size_t x = 0; x < ThumbnailSide; ++x) {
            for (size_t c = 0; c < 3; ++c) {
                uint32_t sum = 0;
                for (size_t dx = 0; dx < Step; ++dx) {
                    sum += columnSums[(x * Step + dx) * MinimapImage::BytesPerPixel + c];
                }
                // The image is blue, green, red; the thumbnail red, green, blue.
                out[x * 3 + 2 - c] = static_cast<uint8_t>(sum / (Step * Step));
            }
        }
    }
    return rgb;
}

} // namespace

std::vector<uint8_t> thumbnailPng(const MinimapImage& image) {
    const std::vector<uint8_t> rgb = reduce(image);
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = ThumbnailSide;
    png.height = ThumbnailSide;
    png.format = PNG_FORMAT_RGB;
    png.flags = PNG_IMAGE_FLAG_FAST; // a few bytes larger, several times faster to write
    // One pass into a buffer sized for the largest PNG the image can give.
    std::vector<uint8_t> encoded(PNG_IMAGE_PNG_SIZE_MAX(png));
    png_alloc_size_t size = encoded.size();
    if (!png_image_write_to_memory(&png, encoded.data(), &size, 0, rgb.data(), 0, nullptr)) {
        return {};
    }
    encoded.resize(size);
    return encoded;
}

} // namespace tolvane
