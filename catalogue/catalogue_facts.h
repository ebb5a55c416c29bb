#pragma once

#include "mapinfo/info_texts.h"
#include "mapinfo/summary.h"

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
    uint32_t maxPlayers = 0;    // the user slots of the lobby (userSlotCount)
    uint32_t headerPlayers = 0; // the maximum of players the map file's header states
    uint32_t formatVersion = 0; // of "war3map.w3i"
    // From the lobby, when it could be read (lobby); the others are 0 or empty without it.
    bool lobby = false;
    uint32_t computerSlots = 0;
    std::string layout;            // layoutKey: "5v5", "coop-10", "free-2"...
    uint32_t leastVersion = 0;     // the least game version, as gameVersionKey
    std::string leastVersionCause; // leastVersionCauseKey: "format", "lua"...
    std::string script;            // "jass" or "lua"; empty when the format does not say
    std::string savedWith;         // gameVersionText of the game that saved the map
    uint32_t startLocations = 0;
    bool customPreview = false;
    std::vector<uint8_t> thumbnail;    // JPEG (PNG from earlier versions): the minimap with its
                                       // start markers, reduced
    std::vector<std::string> problems; // one line per problem (problemLine)
};

// Fills the lobby's facts of CatalogueFacts from lobby: the players, the computer slots, the
// layout, the least version and its cause, the script and the game that saved the map.
void putLobbyFacts(const MapLobby& lobby, CatalogueFacts& facts);

// A script language as the catalogue and the command-line tool's JSON name it: "jass", "lua".
std::string_view scriptKey(ScriptLanguage script);

// A problem as a line of CatalogueFacts::problems, in English whatever the language of the
// program that read the map: a member's is "<member>: <fault>" followed by ", <detail>" when
// there is one ("war3map.w3i: missing, absent", "war3mapMap.blp: empty, 0 bytes",
// "war3mapMap.blp: undecodable, <what its decoder said>", "war3map.wts: unreadable, cannot be
// read whole"); the file's own is NotAnArchiveProblem or UnreadableFileProblem.
std::string problemLine(const MemberProblem& problem);

// The problems of a file that is no archive, and of one whose bytes cannot be read (for its
// content's hash).
inline constexpr std::string_view NotAnArchiveProblem = "not a readable MPQ archive";
inline constexpr std::string_view UnreadableFileProblem = "the file cannot be read";

// The problem a line stands for. A problem of the file itself has no member, is Unreadable and
// has the line as its detail. Lines of earlier versions ("war3map.w3i: damaged, <detail>") are
// Unreadable when their detail says that the member cannot be read whole, else Undecodable.
MemberProblem problemOfLine(std::string_view line);

// A fault as the command-line tool's JSON names it: "missing", "empty", or "damaged" (a member
// that does not decode or cannot be read whole).
std::string_view problemValue(MemberFault fault);

// A line of CatalogueFacts::problems in the language in use, saying what is wrong: "war3map.w3i
// : absent", "war3mapMap.blp : vide (0 octet)"...
std::string shownCatalogueProblem(std::string_view line);

// Reads the facts of the map file at path (an absolute path) as the main window reads them.
// Never fails: a file that is no archive, or whose members are missing or damaged, gives what
// could be read and says what went wrong in problems. Several threads may read different maps
// at once.
CatalogueFacts readCatalogueFacts(const std::string& path);

} // namespace tolvane
