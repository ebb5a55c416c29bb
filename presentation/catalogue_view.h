#pragma once

#include "catalogue/catalogue.h"
#include "catalogue/indexer.h"
#include "mapinfo/info_texts.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

// The catalogue window's table, below the widgets: its columns, what each cell shows, the find
// that the filter box, the filters and the sorted column make, and the window's texts.

enum class CatalogueColumn : int {
    Name,
    FileName,
    Author,
    Players,
    Teams,
    Size,
    Tileset,
    Version,
    LeastVersion,
    Script,
    Copies,
    CopiesSpace,
    Problems,
    Rating,
    Tags,
    Folder,
    FileSize,
    Date,
    Count,
};

inline constexpr size_t CatalogueColumnCount = static_cast<size_t>(CatalogueColumn::Count);

// What the window knows of a column: its header (the French source text, translated where
// shown), the order a click on it sorts by, and whether the user edits its cells.
struct CatalogueColumnInfo {
    std::string_view title;
    CatalogueSort sort;
    bool editable;
};

const CatalogueColumnInfo& columnInfo(CatalogueColumn column);

// The players filter: at least min and at most max, each when set.
struct PlayersRange {
    std::optional<uint32_t> min;
    std::optional<uint32_t> max;
};

// The players filter as the catalogue window's box and find --players take it: "" (every map),
// "N" (exactly N), "N-M" (N to M) or "N+" (at least N), blanks allowed around the whole and
// around each number. A number is plain decimal digits without a leading zero ("0" itself
// aside) from 0 to 4294967295. Nothing for anything else, or a range whose end is below its
// start.
std::optional<PlayersRange> parsePlayersFilter(std::string_view text);

// What the user set in the catalogue window.
struct CatalogueFilters {
    std::string text; // the filter box
    PlayersRange players;
    std::string tileset; // a letter, or empty for all
    std::string tag;     // a tag, or empty for all
    std::string layout;  // a layout's key, or empty for all
    std::string script;  // "jass" or "lua", or empty for all
    // Only the maps the user's game loads, when its version game is known; without it, every
    // map.
    bool playableOnly = false;
    std::optional<GameVersion> game;
    bool copiesOnly = false;
    bool problemsOnly = false;
    bool onePerContent = false; // one row for each content shared by several maps
    // The column whose header the user clicked; none means by relevance to the text (by name
    // when there is none).
    std::optional<CatalogueColumn> sortColumn;
    bool descending = false;
};

// The find that shows every map of the filters, in the order of the sorted column.
CatalogueQuery catalogueQueryOf(const CatalogueFilters& filters);

// What a cell shows: the texts as stored, players as a number (the user slots), the layout as
// shownLayout gives it, the least game version ("1.31") and the script ("JASS", "Lua"), the
// playable size and the tileset's name as the main window gives them, the game the format
// belongs to (formatGameName), how many files share the content (empty when only this one) and
// the space the other copies take (byteSizeText), how many problems the map has, the rating as
// stars, the tags one per line (a tag may hold commas, never a line break), the folder as UTF-8,
// the file's size and its modification date (local time, "2024-05-03 14:22"). Unknown facts
// show empty.
std::string catalogueCell(const CatalogueRow& row, CatalogueColumn column);

// What the main window shows beside a map's comment when the map is catalogued: "Note : ★★★"
// when it is rated, "Étiquettes : " and its tags separated by " · " when it has some, the two
// separated by three blanks; empty when it has neither.
std::string catalogueMarksText(const CatalogueRow& row);

// A number of bytes as a person reads it, in the language in use: "812 octets", "1,5 Ko",
// "12,3 Mo", "1,1 Go" (units of 1024).
std::string byteSizeText(int64_t bytes);

// The space that the copies of a content take beyond one file of it: size x (copies - 1).
int64_t spareCopiesBytes(int64_t size, int64_t copies);

// What the status line adds about copies: "copies : 12,3 Mo en trop"; empty when there is none.
std::string copiesSpaceText(int64_t spareBytes);

// The tooltip of a map's copies (the catalogued maps of its content, the map included): how many
// and the space they take beyond one, then each of their folders on a line, with how many copies
// it holds when more than one.
std::string copiesTooltipText(const std::vector<CatalogueRow>& copies);

// The tags typed into a cell: one per line, blanks around each trimmed, empty lines dropped;
// commas belong to the tag.
std::vector<std::string> parseTags(std::string_view text);

// The status line: how many maps match of how many are catalogued, "1 carte sur 12" or
// "3 cartes sur 12".
std::string catalogueCountText(int64_t matches, int64_t total);

// What an index run did, in the language in use, each count with its plural: "1 carte lue, 0
// inchangée, 2 retirées, 1 avec problèmes".
std::string indexReportText(const IndexReport& report);

// Why the catalogue refused, in the language in use, for a message: "le catalogue est occupé par
// une autre opération", "le catalogue est en lecture seule", "le disque du catalogue est plein", or
// the database's own words.
std::string catalogueFailureText(const CatalogueError& error);

} // namespace tolvane
