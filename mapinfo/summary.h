#pragma once

#include "mapinfo/info_texts.h"
#include "mapinfo/minimap.h"

#include <array>
#include <cstddef>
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
// summary when mapName is null: the seven texts, the minimap with its start markers and the
// map's comment.
void loadMapSummary(const SummaryContext& context, const char* mapName);

// Where each of the seven texts is shown, in the order the window shows them.
struct InfoTextPlace {
    InfoText text;
    int controlId;
    std::string_view prefix;
};
extern const std::array<InfoTextPlace, InfoTextCount> InfoTextPlaces;

// A map as the main window shows it.
struct MapSummary {
    bool opened = false; // the file opened as an archive
    // Indexed by InfoText: each text as shown, its prefix included (see shownMapText).
    std::array<std::string, InfoTextCount> shownTexts;
    // The start locations of "war3map.mmp", in file order; those drawn are marked.
    std::vector<StartLocation> startLocations;
};

// Reads the map file at mapPath (relative to the current directory) the way loadMapSummary
// does, and draws its preview and start markers into image, which is cleared first. With a
// null mapPath, or a file that is no readable archive, every text is "?" behind its prefix and
// the image stays black. The archive and every member block are released before returning.
MapSummary readMapSummary(const char* mapPath, MinimapImage& image);

// The map's stored comment as the comment box shows it: the value under mapName in the
// section folder of the settings file, "||" turned back into line breaks; empty when none.
std::string loadMapComment(const std::string& settingsPath, const std::string& folder,
                           const char* mapName);

} // namespace tolvane
