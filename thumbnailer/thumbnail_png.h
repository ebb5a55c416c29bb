#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tolvane {

// The thumbnail of the map file at path, as the bytes of a PNG file: its thumbnail picture
// (mapThumbnailPicture), its alpha kept where it is used. No value, with the reason in *reason,
// when the file yields no picture (see readMapPicture), size is 0, or the picture cannot be
// encoded.
std::optional<std::string> mapThumbnailPng(const std::string& path, uint32_t size,
                                           std::string* reason);

} // namespace tolvane
