#pragma once

#include "mapinfo/info_texts.h"
#include "mapinfo/lobby.h"
#include "mapinfo/map_condition.h"
#include "mapinfo/map_facts.h"
#include "mapinfo/map_source.h"
#include "mapinfo/member_reader.h"
#include "mapinfo/minimap.h"
#include "mapinfo/preview_image.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

// The text shown in front of each of the seven texts, indexed by InfoText; it counts in the
// text's length limit. The window's labels live with the window (shell/map_summary.h).
using InfoTextPrefixes = std::array<std::string_view, InfoTextCount>;

// A member of a map that could not be used.
struct MemberProblem {
    std::string member; // "war3map.w3i"...
    MemberFault fault;
    std::string detail; // what was wrong, in English: for an undecodable picture, what its decoder
                        // said
};

// The detail of a member that cannot be read whole.
inline constexpr const char* UnreadableMemberDetail = "cannot be read whole";
// The details of a member the archive file ends before (MemberFault::Cut): its entry or data lie
// past the end, or the part of the hash table that would find it does.
inline constexpr const char* MemberPastEndDetail = "its entry or data lie past the end of the file";
inline constexpr const char* HashTablePastEndDetail =
    "not found in the part of the hash table within the file";

// A problem's detail in the language in use: the reader's own details translated, a decoder's
// message (the JPEG library's) as it came.
std::string shownProblemDetail(std::string_view detail);

// A map as the main window shows it.
struct MapSummary {
    bool opened = false; // the map opened: an archive file, or a folder map (isFolderMap)
    MapForm form = MapForm::Archive; // which of the two, once opened
    // Indexed by InfoText: each text as shown, the prefix given to readMapSummary included (see
    // shownMapText).
    std::array<std::string, InfoTextCount> shownTexts;
    // Indexed by InfoText: each text as shown, without its prefix; the name also without the
    // blanks and line breaks around it.
    std::array<std::string, InfoTextCount> texts;
    // The start locations of "war3map.mmp", in file order; those drawn are marked.
    std::vector<StartLocation> startLocations;
    MapFacts facts;
    // The slots and forces of "war3map.w3i", when it was read whole and its lobby could be read
    // (a lobby that cannot be read is among the problems; one of an unknown format is not).
    std::optional<MapLobby> lobby;
    std::optional<PreviewImage> customPreview; // "war3mapPreview.tga", decoded
    // How the two pictures fared: "war3mapMap.blp" (the minimap, decoded into the image) and
    // "war3mapPreview.tga" (customPreview). Absent for both when the file did not open.
    PictureState minimap = PictureState::Absent;
    PictureState custom = PictureState::Absent;
    // In reading order: "war3mapMap.blp", "war3map.wts", "war3map.w3i", "war3map.mmp",
    // "war3mapPreview.tga". Empty when every member there was read whole and decoded.
    std::vector<MemberProblem> problems;
    // Whether the file is a readable map, or how it is damaged: cut when a member read lies past
    // its end (cut()). Readable when no file was named.
    MapFileCondition condition;

    // The archive file is cut short: a member it reads lies past its end, or "war3map.w3i" was
    // not found in the part of the hash table within it. A picture then not found there is
    // Unreadable, not Absent.
    bool cut() const;
};

// Whether readMapSummary draws the start markers into the image (drawStartMarkers) or leaves
// them to whoever shows the image, from MapSummary::startLocations.
enum class StartMarkers { Drawn, Apart };

// Reads the map at mapPath (a full path, or one relative to the process's current folder for
// the command-line tool), an archive file or a folder map (MapSource), and draws its preview
// and, unless markers is Apart, its start markers into image, which is cleared first; an
// archive file's header gives the maximum of players (a folder map has none). With a null
// mapPath, or a path that is neither a folder map nor a readable archive, every text is "?"
// behind its prefix, no fact is known and the image stays black. The map and every member
// block are released before returning.
MapSummary readMapSummary(const char* mapPath, MinimapImage& image,
                          const InfoTextPrefixes& prefixes = {},
                          StartMarkers markers = StartMarkers::Drawn);

} // namespace tolvane
