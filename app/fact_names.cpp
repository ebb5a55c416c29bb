#include "app/fact_names.h"

#include <algorithm>
#include <array>

namespace tolvane {
namespace {

// The tilesets, by letter.
struct Tileset {
    char letter;
    std::string_view name;
};
constexpr std::array<Tileset, 18> Tilesets = {{
    {'L', "Lordaeron (été)"},
    {'F', "Lordaeron (automne)"},
    {'W', "Lordaeron (hiver)"},
    {'B', "Tarides"},
    {'A', "Orneval"},
    {'C', "Gangrebois"},
    {'N', "Norfendre"},
    {'V', "Village"},
    {'Q', "Village (automne)"},
    {'D', "Donjon"},
    {'G', "Souterrain"},
    {'X', "Dalaran"},
    {'J', "Ruines de Dalaran"},
    {'Y', "Cité"},
    {'Z', "Ruines englouties"},
    {'I', "Couronne de glace"},
    {'O', "Outreterre"},
    {'K', "Citadelle noire"},
}};

constexpr uint32_t OriginalGameVersion = 18;
constexpr uint32_t ExpansionVersion = 25;

} // namespace

std::string_view tilesetName(char letter) {
    const auto found = std::find_if(Tilesets.begin(), Tilesets.end(),
                                    [letter](const Tileset& t) { return t.letter == letter; });
    return found == Tilesets.end() ? std::string_view() : found->name;
}

std::string formatVersionName(uint32_t version) {
    if (version == OriginalGameVersion) {
        return "jeu d'origine";
    }
    if (version == ExpansionVersion) {
        return "extension";
    }
    return "version " + std::to_string(version);
}

} // namespace tolvane
