#pragma once

#include "mapinfo/info_texts.h"
#include "mapinfo/minimap.h"
#include "mapinfo/summary.h"
#include "presentation/summary_texts.h"
#include "shell/windowsystem.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

// The window's one minimap image, alive for the whole run; starts black.
MinimapImage& minimapImage();

// Shows minimapImage() in the main window.
void paintMinimap(WindowSystem& window);

// The start locations that the preview area marks: those drawStartMarkers would draw, in file
// order.
std::vector<StartMarker> startMarkers(const std::vector<StartLocation>& locations);

// What the preview area says in place of a picture that cannot be shown, in the language in
// use: "Aperçu absent", "Aperçu illisible"; empty for a picture shown.
std::string pictureNote(PictureState state);

// The choice between the minimap and the custom preview, kept in the settings file (section
// "_Prefs_", key "Preview": "custom" or "minimap"; the minimap when the key is missing).
inline constexpr std::string_view PreviewKey = "Preview";
bool customPreviewChosen(const std::string& settingsPath);
void storePreviewChoice(const std::string& settingsPath, bool customPreview);

// What loadMapSummary needs of the application's state.
struct SummaryContext {
    WindowSystem& window;
    std::string upperFolder;  // the upper pane's folder (full path)
    std::string settingsPath; // the settings file, for the map's comment
};

// Shows the summary of the map named mapName (a file of the upper pane's folder, opened by its
// full path; a listing adopts its folder before it selects an entry), or the empty summary when
// mapName is null: the seven texts, the minimap and apart from it its start markers and why it
// is empty, the custom preview or why it cannot be shown, the facts line and the map's comment.
// A file that is no readable map (empty, cut short, no archive) says so in the square
// (conditionNote) and at the start of the facts line (conditionText). The window's title names
// the map shown, or the folder (mainWindowTitle).
void loadMapSummary(const SummaryContext& context, const char* mapName);

} // namespace tolvane
