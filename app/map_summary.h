#pragma once

#include "app/windowsystem.h"
#include "mapinfo/info_texts.h"
#include "mapinfo/minimap.h"
#include "mapinfo/summary.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

// Where each of the seven texts is shown and the label in front of it, in the order the window
// shows them.
struct InfoTextPlace {
    InfoText text;
    int controlId;
    std::string_view prefix; // in French: the window shows translate(prefix)
};
extern const std::array<InfoTextPlace, InfoTextCount> InfoTextPlaces;

// The labels of InfoTextPlaces indexed by InfoText, in the language in use, for readMapSummary.
InfoTextPrefixes windowTextPrefixes();

// The window's one minimap image, alive for the whole run; starts black.
MinimapImage& minimapImage();

// Shows minimapImage() in the main window.
void paintMinimap(WindowSystem& window);

// What loadMapSummary needs of the application's state.
struct SummaryContext {
    WindowSystem& window;
    std::string upperFolder;  // the upper pane's folder (full path)
    std::string settingsPath; // the settings file, for the map's comment
};

// Shows the summary of the map named mapName (a file of the upper pane's folder, opened by its
// full path; a listing adopts its folder before it selects an entry), or the empty summary when
// mapName is null: the seven texts, the minimap with its start markers, the custom preview, the
// facts line and the map's comment.
void loadMapSummary(const SummaryContext& context, const char* mapName);

// The facts as the window's line under the summary box shows them, each with its label, in the
// language in use: "Décor : ", "Taille jouable : ", "Joueurs max : ", "Format : ", "Aperçu
// personnalisé : ". A fact that is not known is left out; the custom preview always has its
// entry ("oui" or "non") once the file opened.
struct ShownFact {
    std::string_view label;
    std::string value; // well-formed UTF-8
};
std::vector<ShownFact> shownFacts(const MapSummary& summary);

// The facts line: shownFacts, each label followed by its value, separated by three blanks.
std::string factsLine(const MapSummary& summary);

} // namespace tolvane
