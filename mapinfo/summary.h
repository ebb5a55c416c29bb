#pragma once

#include "mapinfo/info_texts.h"
#include "mapinfo/map_facts.h"
#include "mapinfo/minimap.h"
#include "mapinfo/preview_image.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

class WindowSystem;

// What loadMapSummary needs of the application's state.
struct SummaryContext {
    WindowSystem& window;
    std::string upperFolder;        // the upper pane's folder (full path)
    bool listingInProgress = false; // a listing is selecting its entry: the folder is current
    std::string settingsPath;       // the settings file, for the map's comment
};

// Shows the summary of the map named mapName (a file of the upper pane's folder), or the empty
// summary when mapName is null: the seven texts, the minimap with its start markers, the custom
// preview, the facts line and the map's comment.
void loadMapSummary(const SummaryContext& context, const char* mapName);

// Where each of the seven texts is shown, in the order the window shows them.
struct InfoTextPlace {
    InfoText text;
    int controlId;
    std::string_view prefix;
};
extern const std::array<InfoTextPlace, InfoTextCount> InfoTextPlaces;

// A member of a map that could not be used.
struct MemberProblem {
    std::string member; // "war3map.w3i"...
    bool missing;       // absent (only "war3map.w3i" is expected); otherwise damaged
    std::string detail; // what was wrong with a damaged member, in English
};

// A map as the main window shows it.
struct MapSummary {
    bool opened = false; // the file opened as an archive
    // Indexed by InfoText: each text as shown, its prefix included (see shownMapText).
    std::array<std::string, InfoTextCount> shownTexts;
    // Indexed by InfoText: each text as shown, without its prefix.
    std::array<std::string, InfoTextCount> texts;
    // The start locations of "war3map.mmp", in file order; those drawn are marked.
    std::vector<StartLocation> startLocations;
    MapFacts facts;
    std::optional<PreviewImage> customPreview; // "war3mapPreview.tga", decoded
    // In reading order: "war3mapMap.blp", "war3map.wts", "war3map.w3i", "war3map.mmp",
    // "war3mapPreview.tga". Empty when every member there was read whole and decoded.
    std::vector<MemberProblem> problems;
};

// Reads the map file at mapPath (relative to the current directory) the way loadMapSummary
// does, and draws its preview and start markers into image, which is cleared first; the map
// file's header gives the maximum of players. With a null mapPath, or a file that is no
// readable archive, every text is "?" behind its prefix, no fact is known and the image stays
// black. The archive and every member block are released before returning.
MapSummary readMapSummary(const char* mapPath, MinimapImage& image);

// The facts as the window's line under the summary box shows them, each with its label:
// "Décor : ", "Taille jouable : ", "Joueurs max : ", "Format : ", "Aperçu personnalisé : ".
// A fact that is not known is left out; the custom preview always has its entry ("oui" or
// "non") once the file opened.
struct ShownFact {
    std::string_view label;
    std::string value; // well-formed UTF-8
};
std::vector<ShownFact> shownFacts(const MapSummary& summary);

// The facts line: shownFacts, each label followed by its value, separated by three blanks.
std::string factsLine(const MapSummary& summary);

// The map's stored comment as the comment box shows it: the value under mapName in the
// section folder of the settings file, "||" turned back into line breaks; empty when none.
std::string loadMapComment(const std::string& settingsPath, const std::string& folder,
                           const char* mapName);

} // namespace tolvane
