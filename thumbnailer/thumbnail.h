#pragma once

#include "mapinfo/preview_image.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tolvane {

// The PNG file of image: RGB when every pixel is opaque, RGBA otherwise. No value when the
// image is empty or libpng refuses it.
std::optional<std::string> encodePng(const PreviewImage& image);

// The thumbnail of the map file at path, as the bytes of a PNG file: the map's picture
// (readMapPicture) scaled to fit size x size by area averaging, never enlarged. No value when
// the file yields no picture (see readMapPicture) or size is 0.
std::optional<std::string> mapThumbnailPng(const std::string& path, uint32_t size);

} // namespace tolvane
