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
inline constexpr std::array<FactColumn, 16> FactColumns = {{
    {"name", "name", detail::textField<InfoMapName>, true},
    {"author", "author", detail::textField<InfoAuthor>, true},
    {"description", "description", detail::textField<InfoDescription>, true},
    {"players", "players", detail::textField<InfoPlayers>, true},
    {"loadingText", "loadingText", detail::textField<InfoLoadingText>, true},
    {"loadingTitle", "loadingTitle", detail::textField<InfoLoadingTitle>, true},
    {"loadingSubtitle", "loadingSubtitle", detail::textField<InfoLoadingSubtitle>, true},
    {"tileset", "tileset", detail::memberField<&CatalogueFacts::tileset>},
    {"playableWidth", "playableWidth", detail::memberField<&CatalogueFacts::playableWidth>},
    {"playableHeight", "playableHeight", detail::memberField<&CatalogueFacts::playableHeight>},
    {"maxPlayers", "maxPlayers", detail::memberField<&CatalogueFacts::maxPlayers>},
    {"formatVersion", "formatVersion", detail::memberField<&CatalogueFacts::formatVersion>},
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

// A fact's value, read through its column, for output.
using FactValue = std::variant<std::string, int64_t, bool, std::vector<std::string>>;

// The value of column's fact in facts; a blob (the thumbnail) gives its size.
FactValue factValue(const FactColumn& column, const CatalogueFacts& facts);

} // namespace tolvane
