#pragma once

#include <string>

namespace tolvane {

class WindowSystem;

// What loadMapSummary needs of the application's state.
struct SummaryContext {
    WindowSystem& window;
    std::string upperFolder;         // the upper pane's folder (full path)
    bool listingInProgress = false;  // a listing is selecting its entry: the folder is current
    std::string settingsPath;        // the settings file, for the map's comment
};

// Shows the summary of the map named mapName (a file of the upper pane's folder), or the empty
// summary when mapName is null: the seven texts, the minimap with its start markers and the
// map's comment.
void loadMapSummary(const SummaryContext& context, const char* mapName);

} // namespace tolvane
