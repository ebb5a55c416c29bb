#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <tl/expected.hpp>
#include <vector>

namespace tolvane {

// The minimap preview: 256 rows of 256 pixels, 4 bytes a pixel (blue, green, red, reserved),
// rows top-down, 1024 bytes a row.
struct MinimapImage {
    static constexpr size_t Width = 256;
    static constexpr size_t Height = 256;
    static constexpr size_t BytesPerPixel = 4;
    static constexpr size_t ByteCount = Width * Height * BytesPerPixel; // 262144

    std::array<uint8_t, ByteCount> pixels{};

    void clear() { pixels.fill(0); }
};

// Decodes the preview held in a "war3mapMap.blp" member into image.
//
// Format notes. The mipmaps are JPEG streams without their header, which they all share: the
// header starts at offset 160 and its length is the 32-bit word at bytes 156-159 (624, 580,
// 574, 572, 10 and even 1 are found in real maps). Byte 28 holds the offset of the first
// (largest) mipmap's data and byte 92 its size; the header may be followed directly by the
// first mipmap or by a gap. The header is moved in front of the first mipmap and the stream
// from there to the mipmap's end is decoded. When the stated values do not fit in the member
// (header and mipmap within count bytes, the mipmap after the header), a 624-byte header and a
// stream running to the end of the member are assumed instead, as long as they fit. The rest
// of the member (signature, the other mipmaps) is not read.
//
// block holds the member and may be longer than count, the bytes read into it; the header move
// changes the block. A member that fits neither layout (shorter than 784 bytes, or a first
// mipmap offset below 624 or beyond count) leaves the image as it was: no byte outside
// block[0, count) is read or written.
//
// The reasons decodePreview gives of its own, in English.
inline constexpr std::string_view NoJpegStreamProblem = "no JPEG stream fits in the member";
inline constexpr std::string_view PictureTooLargeProblem =
    "the picture does not fit in 256 x 256 pixels";

// A value when the picture decoded without a decoder message. Otherwise the reason: no layout
// fits, the picture is larger than the image, or libjpeg's first message (rows decoded before a
// fatal error stay in the image).
tl::expected<void, std::string> decodePreview(std::span<uint8_t> block, size_t count,
                                              MinimapImage& image);

// One start location of "war3map.mmp" (an icon record of type 2), in preview pixels.
struct StartLocation {
    uint32_t x = 0;
    uint32_t y = 0;
    std::array<uint8_t, 4> colour{}; // blue, green, red, reserved; copied into each pixel
    bool drawn = false;              // within the limits that keep the marker in the image
};

// Every start location of a "war3map.mmp" member, in file order, each marked drawn or not as
// drawStartMarkers decides; nothing is drawn.
std::vector<StartLocation> readStartLocations(std::span<const uint8_t> member);

// Draws the start markers of a "war3map.mmp" member over image and returns every start
// location in file order (readStartLocations).
//
// Format notes. Bytes 4-7 hold the count of 16-byte icon records that follow from byte 8: a
// type byte (2 for a start location), three unread bytes, x and y (32-bit, unsigned) and the
// 4 colour bytes. A marker is 13 pixels: the 3 x 3 block centred on (x, y) and the four
// pixels two steps away on the diagonals, addressed linearly (a marker near the left or right
// edge continues on the neighbouring row). It is drawn only when its byte offset
// 4 (256 y + x), computed in 32 bits with wrapping, gives a linear index i with
// 514 < i < 65022, which keeps every pixel inside.
// Records past the member's end are not read, whatever the count says.
std::vector<StartLocation> drawStartMarkers(std::span<const uint8_t> member, MinimapImage& image);

} // namespace tolvane
