#pragma once

#include "app/shell_state.h"
#include "catalogue/catalogue.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

// The catalogue window's table, below the widgets: its columns, what each cell shows, and the
// find that the filter box, the filters and the sorted column make.

enum class CatalogueColumn : int {
    Name,
    Author,
    Players,
    Size,
    Tileset,
    Version,
    Rating,
    Tags,
    Folder,
    Count,
};

inline constexpr size_t CatalogueColumnCount = static_cast<size_t>(CatalogueColumn::Count);

// The column headers, in French as the rest of the window.
extern const std::array<std::string_view, CatalogueColumnCount> CatalogueColumnTitles;

// The rows the table shows at most; the rest are counted, not shown.
inline constexpr int64_t CatalogueShownRows = 1000;

// What the user set in the catalogue window.
struct CatalogueFilters {
    std::string text;                // the filter box
    std::optional<uint32_t> players; // maximum players, exactly
    std::string tileset;             // a letter, or empty for all
    std::string tag;                 // a tag, or empty for all
    CatalogueColumn sortColumn = CatalogueColumn::Name;
    bool descending = false;
};

// The find that shows the filters' maps, sorted by their column, at most CatalogueShownRows.
CatalogueQuery catalogueQueryOf(const CatalogueFilters& filters);

// What a cell shows: the texts as stored, players as a number, the playable size as
// "W x H", the tileset's French name, the format version as the window names it, the rating as
// stars, the tags separated by commas, the folder as UTF-8. Unknown facts show empty.
std::string catalogueCell(const CatalogueRow& row, CatalogueColumn column);

// The tags typed into a cell: separated by commas, blanks around each trimmed, empty ones
// dropped.
std::vector<std::string> parseTags(std::string_view text);

// Lists the folder of the map file at path (a full path) in the upper pane and selects the map
// there, which shows its summary. False, with nothing changed, when the folder cannot be
// entered.
bool revealMapInUpperPane(Shell shell, const std::string& path);

} // namespace tolvane
