#pragma once

#include "shell/windowsystem.h"
#include "mapinfo/search.h"
#include "platform/folder_entry.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

// The field of the last search, kept for the rest of the run; Title at start.
extern SearchField lastSearchField;

// What the search needs of the application's state: the upper pane.
struct SearchContext {
    WindowSystem& window;
    const std::vector<FolderEntry>& entries;    // the upper pane's entries, in display order
    std::string upperFolder;                    // the upper pane's folder (full path)
    std::string settingsPath;                   // the settings file, for comments
    std::function<void(int index)> revealEntry; // selects an entry of the upper pane
};

// The search dialog's OK: searches from the entry after the upper pane's selection, then from
// the top; shows "Carte non trouvée !" (owned by the dialog) when neither pass finds a map.
void searchFromSelection(const SearchContext& context, SearchField field, const std::string& text,
                         WindowToken dialog);

// The dialog's test of one entry of folder (a full path): folders never pass; files pass by
// commentContains for Comment, else by mapTextContains on the file in folder.
bool entryMatches(const FolderEntry& entry, std::string_view upperText, SearchField field,
                  const std::string& folder, const std::string& settingsPath);

// Walks the upper pane's entries from start to the end of the list and reveals the first that
// passes entryMatches. Returns whether one did.
bool findMapFrom(const SearchContext& context, size_t start, std::string_view upperText,
                 SearchField field);

} // namespace tolvane
