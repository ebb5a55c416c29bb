#pragma once

#include "mapinfo/preview_image.h"

#include <cstdint>
#include <string>
#include <tl/expected.hpp>

namespace tolvane {

// The picture that stands for the map file at path in a file manager: the map's custom preview
// ("war3mapPreview.tga") where it has one that decodes, since that is what the game's own map
// list shows in place of the minimap and what the map's author chose to stand for the map (an
// alpha channel that is 0 everywhere counts as unused: the picture is shown opaque); otherwise
// (no custom preview, or one that is damaged or does not decode) its 256 x 256 minimap with the
// start markers drawn over it, as the main window shows it, opaque.
//
// Reads that file and nothing else. Its type is looked at before it is opened, and it is
// opened without waiting, so a FIFO, a device or a folder answers at once; the archive is then
// read through that same open file where the system allows (/proc/self/fd), so the file
// checked is the file read. The reason, in the language in use, for anything but a regular
// file, for a file that does not open as an archive, for a damaged minimap or start locations
// (there but not readable whole, or not decoding cleanly) where no custom preview stands in,
// and for an archive from which no picture comes: no usable custom preview, no minimap and no
// start marker (an archive that is no map).
tl::expected<PreviewImage, std::string> readMapPicture(const std::string& path);

// The map's thumbnail picture, the same for every file manager: its picture (readMapPicture)
// scaled to fit size x size by area averaging, never enlarged. The reason when the file yields
// no picture or size is 0.
tl::expected<PreviewImage, std::string> mapThumbnailPicture(const std::string& path, uint32_t size);

} // namespace tolvane
