#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

// The names the window gives to map facts that the archive holds as codes.

// The French name of a tileset's letter: "Lordaeron (été)" for 'L'...; empty for a letter the
// game does not use. The catalogues translate it: the window shows translate(name).
std::string_view tilesetName(char letter);

// The name of a tileset's letter as the game's English edition gives it ("Lordaeron Summer" for
// 'L'), whatever the language in use, for output that programs read; empty for a letter the
// game does not use.
std::string_view englishTilesetName(char letter);

// A map's tileset as the window shows it, from the letters the map stores: the name of the
// first letter in the language in use, or, for a letter the game does not use, the letters
// themselves as well-formed UTF-8; empty for none.
std::string shownTilesetName(std::string_view letters);

// The tileset's letter a user names: the letter itself (in either case), or the tileset's
// French name or its name in the language in use, ASCII case aside ("lordaeron (hiver)" gives
// 'W'). Nothing for anything else.
std::optional<char> tilesetLetter(std::string_view letterOrName);

// A "war3map.w3i" format version as the window shows it, in the language in use: "jeu
// d'origine" for 18, "extension" for 25, otherwise "version " and the number.
std::string formatVersionName(uint32_t version);

// The game a "war3map.w3i" format version belongs to, as the catalogue shows it: "Reign of
// Chaos" (18), "The Frozen Throne" (25), "1.31" (26 to 28), "1.32" (29 to 31), "Reforged" (32
// and 33), the same in every language; "version " and the number, translated, for any other.
std::string formatGameName(uint32_t version);

// A playable size as the window shows it: "64 x 64".
std::string playableSizeName(uint32_t width, uint32_t height);

} // namespace tolvane
