#include "presentation/fact_names.h"

#include "mapinfo/map_text.h"
#include "platform/ascii_case.h"
#include "platform/i18n.h"
#include "platform/utf8.h"

#include <algorithm>
#include <array>

namespace tolvane {
namespace {

// The tilesets, by letter, with the names the game's English edition gives them (those that
// programs read, whatever the user's language).
struct Tileset {
    char letter;
    const char* name;        // in French
    const char* englishName; // as the game names it in English
};
constexpr std::array<Tileset, 18> Tilesets = {{
    {'L', translatableText("Lordaeron (été)"), "Lordaeron Summer"},
    {'F', translatableText("Lordaeron (automne)"), "Lordaeron Fall"},
    {'W', translatableText("Lordaeron (hiver)"), "Lordaeron Winter"},
    {'B', translatableText("Tarides"), "Barrens"},
    {'A', translatableText("Orneval"), "Ashenvale"},
    {'C', translatableText("Gangrebois"), "Felwood"},
    {'N', translatableText("Norfendre"), "Northrend"},
    {'V', translatableText("Village"), "Village"},
    {'Q', translatableText("Village (automne)"), "Village Fall"},
    {'D', translatableText("Donjon"), "Dungeon"},
    {'G', translatableText("Souterrain"), "Underground"},
    {'X', translatableText("Dalaran"), "Dalaran"},
    {'J', translatableText("Ruines de Dalaran"), "Dalaran Ruins"},
    {'Y', translatableText("Cité"), "Cityscape"},
    {'Z', translatableText("Ruines englouties"), "Sunken Ruins"},
    {'I', translatableText("Couronne de glace"), "Icecrown Glacier"},
    {'O', translatableText("Outreterre"), "Outland"},
    {'K', translatableText("Citadelle noire"), "Black Citadel"},
}};

// The games that write each range of "war3map.w3i" format versions, by their names, which are
// the same in every language.
struct FormatGame {
    uint32_t first;
    uint32_t last;
    const char* name;
};
constexpr std::array<FormatGame, 5> FormatGames = {{
    {18, 18, "Reign of Chaos"},
    {25, 25, "The Frozen Throne"},
    {26, 28, "1.31"},
    {29, 31, "1.32"},
    {32, 33, "Reforged"},
}};

constexpr uint32_t OriginalGameVersion = 18;
constexpr uint32_t ExpansionVersion = 25;

} // namespace

std::string_view tilesetName(char letter) {
    const auto found = std::find_if(Tilesets.begin(), Tilesets.end(),
                                    [letter](const Tileset& t) { return t.letter == letter; });
    return found == Tilesets.end() ? std::string_view() : std::string_view(found->name);
}

std::string_view englishTilesetName(char letter) {
    const auto found = std::find_if(Tilesets.begin(), Tilesets.end(),
                                    [letter](const Tileset& t) { return t.letter == letter; });
    return found == Tilesets.end() ? std::string_view() : std::string_view(found->englishName);
}

std::string shownTilesetName(std::string_view letters) {
    const std::string_view name = letters.empty() ? "" : tilesetName(letters[0]);
    return name.empty() ? toWellFormedUtf8(letters) : std::string(translate(name.data()));
}

std::optional<char> tilesetLetter(std::string_view letterOrName) {
    if (letterOrName.size() == 1) {
        const char letter = upperAscii(letterOrName[0]);
        return letter >= 'A' && letter <= 'Z' ? std::optional(letter) : std::nullopt;
    }
    for (const Tileset& tileset : Tilesets) {
        if (equalIgnoringAsciiCase(letterOrName, tileset.name) ||
            equalIgnoringAsciiCase(letterOrName, translate(tileset.name))) {
            return tileset.letter;
        }
    }
    return std::nullopt;
}

std::string formatVersionName(uint32_t version) {
    if (version == OriginalGameVersion) {
        return translate("jeu d'origine");
    }
    if (version == ExpansionVersion) {
        return translate("extension");
    }
    return translateFormat("version %1$s", version);
}

std::string formatGameName(uint32_t version) {
    const auto found = std::find_if(FormatGames.begin(), FormatGames.end(), [&](const auto& game) {
        return version >= game.first && version <= game.last;
    });
    return found == FormatGames.end() ? translateFormat("version %1$s", version)
                                      : std::string(found->name);
}

std::string playableSizeName(uint32_t width, uint32_t height) {
    return translateFormat("%1$s x %2$s", width, height);
}

} // namespace tolvane
