#pragma once

// How the tool writes a path in JSON: as text, with every byte kept. Plain text is written
// with visibleText (platform/visible_text.h).

#include "catalogue/map_columns.h"

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace tolvane::cli {

// Puts a path under key in object as text. A path that is not well-formed UTF-8 is shown with
// U+FFFD in place of each byte that is no UTF-8, and its exact bytes go as lower-case
// hexadecimal digits under key + "Bytes", so that a program can open that very file.
void putPath(nlohmann::json& object, const std::string& key, const std::string& path);

// The "tilesetName" of a map's JSON, from the tileset letters the map stores: the tileset's
// English name (englishTilesetName), in every language, when they are one letter the game uses;
// null otherwise.
nlohmann::json tilesetNameJson(std::string_view letters);

// A fact of the lobby (a column with fromLobby) as the JSON of info and find give it: null
// when the lobby could not be read, and for an empty text or a least version of 0; the least
// version as gameVersionText writes it ("1.31"), not as its key.
nlohmann::json lobbyFactJson(const FactColumn& column, const CatalogueFacts& facts);
// A catalogued fact as stored: null for a text or number that the column keeps empty when it is
// unknown.
nlohmann::json storedFactJson(const FactColumn& column, const CatalogueFacts& facts);

} // namespace tolvane::cli
