#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tolvane {

// The names the window gives to map facts that the archive holds as codes.

// The French name of a tileset's letter, as the window shows it: "Lordaeron (été)" for 'L'...;
// empty for a letter the game does not use.
std::string_view tilesetName(char letter);

// A "war3map.w3i" format version as the window shows it: "jeu d'origine" for 18, "extension"
// for 25, otherwise "version " and the number.
std::string formatVersionName(uint32_t version);

} // namespace tolvane
