#pragma once

#include "mapinfo/info_texts.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

// What the catalogue keeps of one map file's content. A fact that cannot be read is 0 or
// empty.
struct CatalogueFacts {
    bool opened = false; // the file opened as an archive
    // Indexed by InfoText: the texts as the window shows them, without prefixes.
    std::array<std::string, InfoTextCount> texts;
    std::string tileset; // the tileset letter
    uint32_t playableWidth = 0;
    uint32_t playableHeight = 0;
    uint32_t maxPlayers = 0;
    uint32_t formatVersion = 0; // of "war3map.w3i"
    uint32_t startLocations = 0;
    bool customPreview = false;
    std::vector<uint8_t> thumbnail;    // JPEG (PNG from earlier versions): the minimap with its
                                       // start markers, reduced
    std::vector<std::string> problems; // one line per missing or damaged part
};

// The problem of a file whose bytes cannot be read, for its content's hash.
inline constexpr std::string_view UnreadableFileProblem = "the file cannot be read";

// A line of CatalogueFacts::problems in the language in use. The catalogue keeps the lines in
// English ("war3map.w3i: missing", "war3mapMap.blp: damaged, cannot be read whole", "not a
// readable MPQ archive"), whatever the language of the program that read the map.
std::string shownCatalogueProblem(std::string_view line);

// Reads the facts of the map file at path (an absolute path) as the main window reads them.
// Never fails: a file that is no archive, or whose members are missing or damaged, gives what
// could be read and says what went wrong in problems. Several threads may read different maps
// at once.
CatalogueFacts readCatalogueFacts(const std::string& path);

} // namespace tolvane
