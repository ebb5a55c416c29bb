#pragma once

#include "mapinfo/preview_image.h"

#include <cstdint>
#include <string>
#include <tl/expected.hpp>
#include <vector>

namespace tolvane {

// What becomes of a picture's alpha channel in its PNG file.
enum class PngAlpha {
    Drop,          // RGB: shown opaque, as the window and the game show a map's pictures
    KeepWhereUsed, // RGB when every pixel is opaque, RGBA otherwise
};

struct PngOptions {
    PngAlpha alpha = PngAlpha::Drop;
    bool fast = false; // speed over size, for a file that is only a cache
};

// The bytes of the PNG file of image; or libpng's reason (or the picture's fault), in English,
// for an empty picture, one whose pixels do not fill width x height, or one libpng refuses.
tl::expected<std::string, std::string> encodePng(const PreviewImage& image, PngOptions options);

// The picture's pixels without their alpha: red, green, blue, rows top-down.
std::vector<uint8_t> rgbOf(const PreviewImage& image);

} // namespace tolvane
