#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tolvane {

// A decoded picture: width x height pixels of 4 bytes each in the order red, green, blue,
// alpha, rows from top to bottom with no padding (pixels.size() == width * height * 4).
struct PreviewImage {
    static constexpr size_t BytesPerPixel = 4;

    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;
};

// How a picture member of a map fared, so that a picture not shown can say why.
enum class PictureState {
    Shown,      // read whole and decoded
    Absent,     // no such member, or one that holds no byte
    Unreadable, // there, but not read whole, or its picture does not decode
};

} // namespace tolvane
