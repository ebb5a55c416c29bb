#pragma once

#include "archive/archive.h"
#include "mapinfo/info_texts.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

// What the game's own map list shows of a map besides its texts. A fact that cannot be read
// is none.
struct MapFacts {
    InfoFacts info;                     // from "war3map.w3i"
    std::optional<uint32_t> maxPlayers; // from the map file's own header
    bool customPreview = false;         // the map holds "war3mapPreview.tga"
};

// The maximum number of players stated in the header in front of a map's archive.
//
// Format notes. A map file starts with a 512-byte header: "HM3W", a 32-bit word, the map's name
// as a zero-terminated string, a 32-bit flags word, then the 32-bit maximum number of players
// (little-endian). The archive follows the header.
//
// Reads at most the first 512 bytes of the file the open archive holds, through the archive's
// own descriptor, so that they come from the same file as the archive's members. None when they
// cannot be read, do not start with "HM3W", or the name's terminator and the two words after it
// are not within them.
std::optional<uint32_t> readMaxPlayers(Archive& archive);

} // namespace tolvane
