#include "mapinfo/png_encode.h"

#include <cstddef>
#include <png.h>

namespace tolvane {
namespace {

bool isOpaque(const PreviewImage& image) {
    for (size_t i = 3; i < image.pixels.size(); i += PreviewImage::BytesPerPixel) {
        if (image.pixels[i] != 0xFF) {
            return false;
        }
    }
    return true;
}

} // namespace

std::vector<uint8_t> rgbOf(const PreviewImage& image) {
    std::vector<uint8_t> rgb;
    rgb.reserve(image.pixels.size() / PreviewImage::BytesPerPixel * 3);
    for (size_t i = 0; i + PreviewImage::BytesPerPixel <= image.pixels.size();
         i += PreviewImage::BytesPerPixel) {
        rgb.insert(rgb.end(), image.pixels.begin() + static_cast<std::ptrdiff_t>(i),
                   image.pixels.begin() + static_cast<std::ptrdiff_t>(i) + 3);
    }
    return rgb;
}

tl::expected<std::string, std::string> encodePng(const PreviewImage& image, PngOptions options) {
    if (image.width == 0 || image.height == 0) {
        return tl::unexpected<std::string>("the picture is empty");
    }
    if (image.pixels.size() != size_t{image.width} * image.height * PreviewImage::BytesPerPixel) {
        return tl::unexpected<std::string>("the picture's pixels do not fill its size");
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = image.width;
    png.height = image.height;
    png.flags = options.fast ? PNG_IMAGE_FLAG_FAST : 0;
    const bool withAlpha = options.alpha == PngAlpha::KeepWhereUsed && !isOpaque(image);
    png.format = withAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    const std::vector<uint8_t> rgb = withAlpha ? std::vector<uint8_t>() : rgbOf(image);
    const uint8_t* pixels = withAlpha ? image.pixels.data() : rgb.data();

    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, pixels, 0, nullptr)) {
        return tl::unexpected<std::string>(png.message);
    }
    std::string encoded(size, '\0');
    if (!png_image_write_to_memory(&png, encoded.data(), &size, 0, pixels, 0, nullptr)) {
        return tl::unexpected<std::string>(png.message);
    }
    encoded.resize(size);
    return encoded;
}

} // namespace tolvane
