#pragma once

// What the catalogue's own files share of its SQL: how a map's row is selected, read and bound.
// Nobody outside catalogue/ includes this.

#include "catalogue/catalogue.h"

#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

// How many catalogued maps share the content of the map m (an unreadable file, or one that is
// no map, has none to share), as SQL over maps m.
inline constexpr std::string_view CopiesOf =
    "CASE WHEN m.hash = '' OR m.opened = 0 THEN 1 ELSE "
    "coalesce((SELECT k.copies FROM contents k WHERE k.hash = m.hash), 1) END";

// "m.name, m.author, ...": the facts' columns, prefix before each; searchedOnly keeps those of
// the full-text index, rowsOnly those read into rows.
std::string factColumnList(std::string_view prefix, bool searchedOnly, bool rowsOnly);

// The SELECT of whole rows over maps m (with its rating r), which readRow reads; a WHERE or an
// ORDER BY may follow.
const std::string& rowSelect();

// The row that statement, a rowSelect, is on.
CatalogueRow readRow(const Statement& statement);
// Every row statement, a rowSelect, gives.
std::vector<CatalogueRow> readRows(Statement& statement);

// Binds each fact of facts to its column's parameter (":name", ...), as the catalogue keeps it
// (well-formed UTF-8, lists one item a line); searchedOnly binds the texts alone.
void bindFacts(Statement& statement, const CatalogueFacts& facts, bool searchedOnly);

} // namespace tolvane
