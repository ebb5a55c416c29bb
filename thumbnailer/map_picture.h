#pragma once

#include "thumbnailer/rgba_image.h"

#include <optional>
#include <string>

namespace tolvane {

// The picture that stands for the map file at path in a file manager: its 256 x 256 minimap
// with the start markers drawn over it, as the main window shows it, fully opaque.
//
// Reads that file and nothing else. Its type is looked at before it is opened, and it is
// opened without waiting, so a FIFO, a device or a folder answers at once; the archive is then
// read through that same open file where the system allows (/proc/self/fd), so the file
// checked is the file read. No value for anything but a regular file, for a file that does not
// open as an archive, for a map whose minimap or start locations are there but cannot be read
// whole (damaged), and for an archive from which no picture comes: no minimap decoded and no
// start marker drawn, every pixel black (an archive that is no map, or a broken minimap).
std::optional<RgbaImage> readMapPicture(const std::string& path);

} // namespace tolvane
