#include "presentation/fact_names.h"

#include "mapinfo/map_text.h"
#include "platform/ascii_case.h"
#include "platform/i18n.h"
#include "platform/utf8.h"

#include <algorithm>
#include <array>

namespace tolvane {
namespace {

// The tilesets, by letter.
struct Tileset {
    char letter;
    const char* name; // in French
};
constexpr std::array<Tileset, 18> Tilesets = {{
    {'L', translatableText("Lordaeron (été)")},
    {'F', translatableText("Lordaeron (automne)")},
    {'W', translatableText("Lordaeron (hiver)")},
    {'B', translatableText("Tarides")},
    {'A', translatableText("Orneval")},
    {'C', translatableText("Gangrebois")},
    {'N', translatableText("Norfendre")},
    {'V', translatableText("Village")},
    {'Q', translatableText("Village (automne)")},
    {'D', translatableText("Donjon")},
    {'G', translatableText("Souterrain")},
    {'X', translatableText("Dalaran")},
    {'J', translatableText("Ruines de Dalaran")},
    {'Y', translatableText("Cité")},
    {'Z', translatableText("Ruines englouties")},
    {'I', translatableText("Couronne de glace")},
    {'O', translatableText("Outreterre")},
    {'K', translatableText("Citadelle noire")},
}};

constexpr uint32_t OriginalGameVersion = 18;
constexpr uint32_t ExpansionVersion = 25;

} // namespace

std::string_view tilesetName(char letter) {
    const auto found = std::find_if(Tilesets.begin(), Tilesets.end(),
                                    [letter](const Tileset& t) { return t.letter == letter; });
    return found == Tilesets.end() ? std::string_view() : std::string_view(found->name);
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

std::string playableSizeName(uint32_t width, uint32_t height) {
    return translateFormat("%1$s x %2$s", width, height);
}

} // namespace tolvane
