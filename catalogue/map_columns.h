#pragma once

#include "catalogue/catalogue_facts.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tolvane {

// The facts of a map as columns: one line per fact gives its column in the catalogue's maps
// table (and its bind parameter, ":" followed by the column) and its key in the command-line
// tool's JSON. The catalogue writes its inserts and its row readers from this table; a new fact
// is one line here and one migration step that adds its column.

// Where a fact lives in CatalogueFacts.
using FactField =
    std::variant<std::string*, uint32_t*, bool*, std::vector<std::string>*, std::vector<uint8_t>*>;

struct FactColumn {
    std::string_view column;             // SQL column of the maps table
    std::string_view jsonKey;            // key in JSON output; empty when never printed
    FactField (*field)(CatalogueFacts&); // the fact in a CatalogueFacts
    bool searched = false;               // a find's words are looked for in it
    bool inRows = true;                  // read into every row
    bool emptyIsUnknown = false;         // 0 or "" means that the fact could not be read
    bool fromLobby = false;              // unknown when the lobby could not be read
};

namespace detail {

template <size_t Text> FactField textField(CatalogueFacts& facts) {
    return &facts.texts[Text];
}

template <auto Member> FactField memberField(CatalogueFacts& facts) {
    return &(facts.*Member);
}

} // namespace detail

// The thumbnail is kept apart, once per content (Catalogue::thumbnail).
inline constexpr std::array<FactColumn, 24> FactColumns = {{
    {"name", "name", detail::textField<InfoMapName>, true},
    {"author", "author", detail::textField<InfoAuthor>, true},
    {"description", "description", detail::textField<InfoDescription>, true},
    {"players", "players", detail::textField<InfoPlayers>, true},
    {"loadingText", "loadingText", detail::textField<InfoLoadingText>, true},
    {"loadingTitle", "loadingTitle", detail::textField<InfoLoadingTitle>, true},
    {"loadingSubtitle", "loadingSubtitle", detail::textField<InfoLoadingSubtitle>, true},
    {"tileset", "tileset", detail::memberField<&CatalogueFacts::tileset>, false, true, true},
    {"playableWidth", "playableWidth", detail::memberField<&CatalogueFacts::playableWidth>, false,
     true, true},
    {"playableHeight", "playableHeight", detail::memberField<&CatalogueFacts::playableHeight>,
     false, true, true},
    {"maxPlayers", "maxPlayers", detail::memberField<&CatalogueFacts::maxPlayers>, false, true,
     false, true},
    {"computerSlots", "computerSlots", detail::memberField<&CatalogueFacts::computerSlots>, false,
     true, false, true},
    {"layout", "layout", detail::memberField<&CatalogueFacts::layout>, false, true, true, true},
    {"headerPlayers", "headerPlayers", detail::memberField<&CatalogueFacts::headerPlayers>, false,
     true, true},
    {"formatVersion", "formatVersion", detail::memberField<&CatalogueFacts::formatVersion>, false,
     true, true},
    // Written as gameVersionText, not as its key (leastVersionJson).
    {"leastVersion", "leastGameVersion", detail::memberField<&CatalogueFacts::leastVersion>, false,
     true, true, true},
    {"leastVersionCause", "leastGameVersionCause",
     detail::memberField<&CatalogueFacts::leastVersionCause>, false, true, true, true},
    {"script", "script", detail::memberField<&CatalogueFacts::script>, false, true, true, true},
    {"savedWith", "savedWith", detail::memberField<&CatalogueFacts::savedWith>, false, true, true,
     true},
    {"lobby", "", detail::memberField<&CatalogueFacts::lobby>},
    {"startLocations", "startLocationCount", detail::memberField<&CatalogueFacts::startLocations>},
    {"customPreview", "customPreview", detail::memberField<&CatalogueFacts::customPreview>},
    {"problems", "problems", detail::memberField<&CatalogueFacts::problems>},
    {"opened", "", detail::memberField<&CatalogueFacts::opened>},
}};

// The column of one of the seven texts: the table starts with them, in their order.
constexpr const FactColumn& textColumn(InfoText text) {
    return FactColumns[static_cast<size_t>(text)];
}
static_assert(textColumn(InfoMapName).column == "name" &&
              textColumn(InfoAuthor).column == "author" &&
              textColumn(InfoDescription).column == "description" &&
              textColumn(InfoPlayers).column == "players" &&
              textColumn(InfoLoadingText).column == "loadingText" &&
              textColumn(InfoLoadingTitle).column == "loadingTitle" &&
              textColumn(InfoLoadingSubtitle).column == "loadingSubtitle");

// The JSON key of the fact kept in column, for output made from a map read directly (info
// --json) rather than from the catalogue, so that both speak one vocabulary. A column that is not
// in the table, or has no key, does not compile.
consteval std::string_view factJsonKey(std::string_view column) {
    for (const FactColumn& fact : FactColumns) {
        if (fact.column == column && !fact.jsonKey.empty()) {
            return fact.jsonKey;
        }
    }
    throw "no such fact column with a JSON key";
}

// The key beside "tileset" that names the tileset of its letter (null for a letter the game does
// not use); it is derived, not kept.
inline constexpr std::string_view TilesetNameJsonKey = "tilesetName";

// A fact's value, read through its column, for output.
using FactValue = std::variant<std::string, int64_t, bool, std::vector<std::string>>;

// The value of column's fact in facts; a blob (the thumbnail) gives its size.
FactValue factValue(const FactColumn& column, const CatalogueFacts& facts);

} // namespace tolvane
