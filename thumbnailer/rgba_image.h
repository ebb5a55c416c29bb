#pragma once

#include <cstdint>
#include <vector>

namespace tolvane {

// A picture as the thumbnailer handles it: width x height pixels of 4 bytes (red, green, blue,
// alpha), rows top-down, no padding. pixels holds exactly width x height x 4 bytes.
struct RgbaImage {
    static constexpr uint32_t BytesPerPixel = 4;

    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;
};

} // namespace tolvane
