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
// Reads at most the first 512 bytes of the file at mapPath (relative to the current
// directory). None when the file cannot be read, does not start with "HM3W", or the name's
// terminator and the two words after it are not within those bytes.
std::optional<uint32_t> readMaxPlayers(const char* mapPath);
// The same, read through the file the open archive holds, so that it comes from the same file
// as the archive's members.
std::optional<uint32_t> readMaxPlayers(Archive& archive);

// The facts of the map file at mapPath, read on their own: the archive is opened for
// "war3map.w3i", to look for "war3mapPreview.tga" (which is not decoded) and for the header's
// maximum of players, then closed. Every fact is none when the file is no archive, except the
// header's, then read from the file alone.
MapFacts readMapFacts(const char* mapPath);

} // namespace tolvane
