#pragma once

#include "shell/shell_state.h"

#include <optional>
#include <string>
#include <vector>

namespace tolvane {

// Where the user was when Tolvane last closed, kept in the settings file's `_Prefs_` section so
// that the next start returns there: both panes' folders, the upper pane's selected entry, the
// folders visited last, and whether the catalogue window was open with its filters and sort.
// `ResumeSession=0` there gives every start the usual start folder in both panes instead.

// The catalogue window as it was left.
struct CatalogueSession {
    bool open = false;
    std::string text;    // the filter box
    std::string players; // the players filter as typed
    std::string tileset; // a tileset's letter, or empty for all
    std::string tag;     // empty for all
    bool copiesOnly = false;
    bool problemsOnly = false;
    int sortColumn = -1; // a CatalogueColumn, or -1 for relevance
    bool descending = false;
    bool operator==(const CatalogueSession&) const = default;
};

// The most folders the "Aller à" menu offers among those visited last.
inline constexpr size_t MostRecentFolders = 10;

// Whether the settings file asks for the start to return where the user was (the default).
bool sessionResumes(const std::string& settingsPath);

// Whether Escape closes the main window: `EscapeQuits`, 1 (the default) or 0.
bool escapeQuitsIn(const std::string& settingsPath);
bool storeEscapeQuits(const std::string& settingsPath, bool quits);

// Puts folder first among the folders visited last, once, keeping MostRecentFolders.
void noteRecentFolder(ShellState& state, const std::string& folder);

// The folders visited last, as the settings file keeps them, the latest first.
std::vector<std::string> loadRecentFolders(const std::string& settingsPath);

// The upper pane's folder stored at the last close, or nothing.
std::optional<std::string> storedUpperFolder(const std::string& settingsPath);

// Once the window has listed its panes in the start folder: lists the lower pane at the folder
// it showed at the last close, and selects the upper pane's entry of that time, when they are
// still there.
void resumeSession(Shell shell);

// Before the main window closes: stores both panes' folders, the upper pane's selected entry and
// the folders visited last. False, errno telling why, when the file cannot be written.
bool storeSession(Shell shell);

// The catalogue window's part, which the Qt window stores and restores itself.
CatalogueSession loadCatalogueSession(const std::string& settingsPath);
bool storeCatalogueSession(const std::string& settingsPath, const CatalogueSession& session);

} // namespace tolvane
