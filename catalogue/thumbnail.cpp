#include "catalogue/thumbnail.h"

#include <png.h>

namespace tolvane {
namespace {

constexpr size_t Step = MinimapImage::Width / ThumbnailSide;

// The RGB pixels of the reduced image, rows top-down.
std::vector<uint8_t> reduce(const MinimapImage& image) {
    std::vector<uint8_t> rgb(ThumbnailSide * ThumbnailSide * 3);
    for (size_t y = 0; y < ThumbnailSide; ++y) {
        for (size_t x = 0; x < ThumbnailSide; ++x) {
            std::array<uint32_t, 3> sum{}; // blue, green, red
            for (size_t dy = 0; dy < Step; ++dy) {
                const size_t row = (y * Step + dy) * MinimapImage::Width;
                for (size_t dx = 0; dx < Step; ++dx) {
                    const uint8_t* pixel =
                        image.pixels.data() + (row + x * Step + dx) * MinimapImage::BytesPerPixel;
                    for (size_t c = 0; c < 3; ++c) {
                        sum[c] += pixel[c];
                    }
                }
            }
            uint8_t* out = rgb.data() + (y * ThumbnailSide + x) * 3;
            for (size_t c = 0; c < 3; ++c) {
                out[2 - c] = static_cast<uint8_t>(sum[c] / (Step * Step));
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
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, rgb.data(), 0, nullptr)) {
        return {};
    }
    std::vector<uint8_t> encoded(size);
    if (!png_image_write_to_memory(&png, encoded.data(), &size, 0, rgb.data(), 0, nullptr)) {
        return {};
    }
    encoded.resize(size);
    return encoded;
}

} // namespace tolvane
