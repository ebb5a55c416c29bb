#pragma once

#include "mapinfo/info_texts.h"
#include "mapinfo/map_condition.h"
#include "mapinfo/summary.h"
#include "presentation/numbers.h"

#include <array>
#include <cstdint>
#include <optional>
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
// language in use: "Décor : ", "Taille jouable : ", "Joueurs max : " (the user slots of the
// lobby; when the lobby could not be read, "Joueurs max (en-tête) : " and the figure of the
// file's header), "Équipes : " (shownLayout), "Format : ", "Jeu requis : " (shownLeastVersion),
// "Script : ", "Enregistrée avec : ", "Aperçu personnalisé : ". A fact that is not known is left
// out; the custom preview always has its entry once the file opened: "oui" when it is shown,
// "non" when absent (or empty), "illisible" when it is there but cannot be shown. When game,
// the version of the user's game, is known and older than the least version, the least version's
// entry says so instead, without a label and before every other: "Demande 1.32 ; votre jeu :
// 1.26".
struct ShownFact {
    std::string_view label;
    std::string value; // well-formed UTF-8
    bool operator==(const ShownFact&) const = default;
};
std::vector<ShownFact> shownFacts(const MapSummary& summary,
                                  const std::optional<GameVersion>& game = std::nullopt);

// The facts line: what conditionText says of a file that is no readable map, then shownFacts,
// each label followed by its value, separated by three blanks.
std::string factsLine(const MapSummary& summary,
                      const std::optional<GameVersion>& game = std::nullopt);

// What is said of a file that is no readable map, in the language in use: "Carte endommagée —
// coupée : 60 000 octets sur 955 830" (without " sur ..." when the file tells no more), "Carte
// endommagée — vide : 0 octet", "Pas une carte : " and why it does not open as one. Empty for a
// readable map.
std::string conditionText(const MapFileCondition& condition);

// The same in one or two words, for the preview square: "Carte coupée", "Fichier vide", "Pas
// une carte"; empty for a readable map.
std::string conditionNote(const MapFileCondition& condition);

// Why the game is not started on the file at path, of that condition (inspectMapFile): "La
// carte n'est pas lancée : « NAME » n'est pas une carte lisible (" conditionText ")."; empty
// for a readable map.
std::string unplayableReason(const std::string& path, const MapFileCondition& condition);

} // namespace tolvane
