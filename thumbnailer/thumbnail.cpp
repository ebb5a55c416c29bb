#include "thumbnailer/thumbnail.h"

#include "thumbnailer/area_scale.h"
#include "thumbnailer/map_picture.h"

#include <cstddef>
#include <png.h>
#include <vector>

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

std::vector<uint8_t> withoutAlpha(const PreviewImage& image) {
    std::vector<uint8_t> rgb;
    rgb.reserve(image.pixels.size() / PreviewImage::BytesPerPixel * 3);
    for (size_t i = 0; i < image.pixels.size(); i += PreviewImage::BytesPerPixel) {
        rgb.insert(rgb.end(), image.pixels.begin() + static_cast<std::ptrdiff_t>(i),
                   image.pixels.begin() + static_cast<std::ptrdiff_t>(i) + 3);
    }
    return rgb;
}

} // namespace

std::optional<std::string> encodePng(const PreviewImage& image) {
    if (image.width == 0 || image.height == 0 ||
        image.pixels.size() != size_t{image.width} * image.height * PreviewImage::BytesPerPixel) {
        return std::nullopt;
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = image.width;
    png.height = image.height;
    // The file manager reads the thumbnail back and stores it in its own cache: speed counts
    // more than size here.
    png.flags = PNG_IMAGE_FLAG_FAST;
    const bool opaque = isOpaque(image);
    png.format = opaque ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
    const std::vector<uint8_t> rgb = opaque ? withoutAlpha(image) : std::vector<uint8_t>();
    const uint8_t* pixels = opaque ? rgb.data() : image.pixels.data();

    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, pixels, 0, nullptr)) {
        return std::nullopt;
    }
    std::string encoded(size, '\0');
    if (!png_image_write_to_memory(&png, encoded.data(), &size, 0, pixels, 0, nullptr)) {
        return std::nullopt;
    }
    encoded.resize(size);
    return encoded;
}

std::optional<std::string> mapThumbnailPng(const std::string& path, uint32_t size) {
    if (size == 0) {
        return std::nullopt;
    }
    const std::optional<PreviewImage> picture = readMapPicture(path);
    if (!picture) {
        return std::nullopt;
    }
    return encodePng(scaleToFit(*picture, size));
}

} // namespace tolvane
