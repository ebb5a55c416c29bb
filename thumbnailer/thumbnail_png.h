#pragma once

#include <cstdint>
#include <string>
#include <tl/expected.hpp>

namespace tolvane {

// The thumbnail of the map file at path, as the bytes of a PNG file: its thumbnail picture
// (mapThumbnailPicture), its alpha kept where it is used. The reason when the file yields no
// picture (see readMapPicture), size is 0, or the picture cannot be encoded.
tl::expected<std::string, std::string> mapThumbnailPng(const std::string& path, uint32_t size);

} // namespace tolvane
