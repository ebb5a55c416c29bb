#pragma once

#include "mapinfo/preview_image.h"

#include <cstdint>
#include <optional>
#include <span>

namespace tolvane {

// The largest width and height decodeTga accepts. Custom previews are 256 x 256; four times
// that leaves room and caps the picture at 16 MiB.
inline constexpr uint32_t MaxTgaSide = 1024;

// Decodes a TGA file held in memory (a map's "war3mapPreview.tga") into a picture of red,
// green, blue and alpha, top row first.
//
// Format notes. An 18-byte header (identification length, colour-map type, image type, the
// colour-map description, origin, width and height as 16-bit little-endian words at bytes 12
// and 14, bits per pixel, descriptor), then the identification field, an optional colour map
// and the pixels: uncompressed (type 2) or run-length coded (type 10) true colour of 24 or 32
// bits, stored blue first and bottom row first unless the descriptor says top first; colour-
// mapped and grey images (types 1, 3, 9, 11) also decode. A 24-bit image comes out opaque.
// The decoding itself is stb_image's; this reader only caps the size and hands over the bytes.
//
// Returns none when the bytes are no TGA image it can decode, or when width or height is 0 or
// above MaxTgaSide (checked from the header before anything is allocated). Never reads outside
// file: where pixel data ends early, the missing pixels are made up (zero bytes, or the last
// run-length pixel repeated).
std::optional<PreviewImage> decodeTga(std::span<const uint8_t> file);

} // namespace tolvane
