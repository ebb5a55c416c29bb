#pragma once

#include "mapinfo/minimap.h"

#include <cstdint>
#include <vector>

namespace tolvane {

// The side of a catalogue thumbnail, in pixels.
inline constexpr size_t ThumbnailSide = 64;

// The minimap reduced to ThumbnailSide x ThumbnailSide (each pixel the mean of the block it
// covers), as an RGB PNG. Empty when the encoder fails.
std::vector<uint8_t> thumbnailPng(const MinimapImage& image);

} // namespace tolvane
