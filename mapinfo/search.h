#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/folder_entry.h"
#include "platform/windowsystem.h"

namespace tolvane {

// Which text the search looks in; the value is the radio button's id minus 1018.
enum class SearchField : int { Title = 0, Author, Description, Players, Comment };

// The field of the last search, kept for the rest of the run; Title at start.
extern SearchField lastSearchField;

// What the search needs of the application's state: the upper pane.
struct SearchContext {
    WindowSystem& window;
    const std::vector<FolderEntry>& entries;  // the upper pane's entries, in display order
    std::string upperFolder;                  // the upper pane's folder (full path)
    std::string settingsPath;                 // the settings file, for comments
    std::function<void(int index)> revealEntry;  // selects an entry of the upper pane
};

// The search dialog's OK: searches from the entry after the upper pane's selection, then from
// the top; shows "Carte non trouvée !" (owned by the dialog) when neither pass finds a map.
void searchFromSelection(const SearchContext& context, SearchField field, const std::string& text,
                         WindowToken dialog);

} // namespace tolvane
