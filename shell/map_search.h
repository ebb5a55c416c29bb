#pragma once

#include "mapinfo/search.h"
#include "platform/folder_entry.h"
#include "presentation/entry_search.h"
#include "presentation/folder_listing.h"
#include "shell/windowsystem.h"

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
    LetterCase letters = LetterCase::Ascii;     // how letters compare
};

// The search dialog's OK: searches from the entry after the upper pane's selection, then from
// the top; shows "Carte non trouvée !" (owned by the dialog) when neither pass finds a map.
void searchFromSelection(const SearchContext& context, SearchField field, const std::string& text,
                         WindowToken dialog);

// Walks the upper pane's entries from start to the end of the list and reveals the first that
// passes entryMatches. Returns whether one did.
bool findMapFrom(const SearchContext& context, size_t start, std::string_view upperText,
                 SearchField field);

// A map file found below a folder: its folder's full path and its name.
struct FoundFile {
    std::string folder;
    std::string name;
};

// Every file below root (a full path), in the order a walk of the panes meets them: a folder's
// files as the pane lists them (choices), then each of its folders in turn, with everything
// below it. A folder met twice (through a link) is walked once; ".." is never followed.
std::vector<FoundFile> filesBelow(const std::string& root, ListingChoices choices);

// The search dialog's OK with "sous-dossiers aussi": the files of filesBelow(root) from the one
// after the upper pane's selection (or from the first of the upper pane's folder), then from
// the first; the map found is revealed by revealMap. "Carte non trouvée !" when none is.
void searchBelowFolder(const SearchContext& context, const std::string& root,
                       ListingChoices choices, SearchField field, const std::string& text,
                       WindowToken dialog,
                       const std::function<void(const FoundFile& map)>& revealMap);

} // namespace tolvane
