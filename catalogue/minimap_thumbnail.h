#pragma once

#include "mapinfo/minimap.h"

#include <cstdint>
#include <vector>

namespace tolvane {

// The side of a catalogue thumbnail, in pixels.
inline constexpr size_t ThumbnailSide = 64;

// The minimap reduced to ThumbnailSide x ThumbnailSide, each pixel the mean of the block it
// covers (rounded down), as RGB bytes, rows top-down.
std::vector<uint8_t> reduceMinimap(const MinimapImage& image);

// The reduced minimap as a baseline JPEG, which costs a fraction of a PNG to write. Catalogues
// written before hold PNG thumbnails; readers tell the two apart by their signature. Empty
// when the encoder fails.
std::vector<uint8_t> thumbnailJpeg(const MinimapImage& image);

} // namespace tolvane
