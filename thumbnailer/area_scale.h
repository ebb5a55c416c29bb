#pragma once

#include "mapinfo/preview_image.h"

#include <cstdint>

namespace tolvane {

// Scales image down to fit within size x size pixels, keeping its proportions (the longer side
// becomes size, the shorter one is rounded and at least 1), by area averaging: each output
// pixel is the mean of the source area it covers, a source pixel cut by its edges counting for
// the part inside. Colours are weighted by their alpha, so transparent pixels lend no colour to
// their neighbours. An image that already fits is returned as it is (never enlarged), and so is
// an empty one. A size of 0, a side longer than 65535 or pixels that do not match the
// image's size give an empty image.
PreviewImage scaleToFit(const PreviewImage& image, uint32_t size);

} // namespace tolvane
