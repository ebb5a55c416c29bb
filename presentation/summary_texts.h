#pragma once

#include "mapinfo/info_texts.h"
#include "mapinfo/summary.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

// The label in front of each of the seven texts, in the order the window shows them.
struct InfoTextLabel {
    InfoText text;
    std::string_view prefix; // in French: the window shows translate(prefix)
};
extern const std::array<InfoTextLabel, InfoTextCount> InfoTextLabels;

// The labels of InfoTextLabels indexed by InfoText, in the language in use, for readMapSummary.
InfoTextPrefixes windowTextPrefixes();

// The facts as the window's line under the summary box shows them, each with its label, in the
// language in use: "Décor : ", "Taille jouable : ", "Joueurs max : ", "Format : ", "Aperçu
// personnalisé : ". A fact that is not known is left out; the custom preview always has its
// entry once the file opened: "oui" when it is shown, "non" when absent (or empty), "illisible"
// when it is there but cannot be shown.
struct ShownFact {
    std::string_view label;
    std::string value; // well-formed UTF-8
};
std::vector<ShownFact> shownFacts(const MapSummary& summary);

// The facts line: shownFacts, each label followed by its value, separated by three blanks.
std::string factsLine(const MapSummary& summary);

} // namespace tolvane
