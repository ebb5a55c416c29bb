#pragma once

#include "platform/folder_entry.h"
#include "platform/windowsystem.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

// Which text the search looks in; the value is the radio button's id minus 1018.
enum class SearchField : int { Title = 0, Author, Description, Players, Comment };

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

// The longest search text and the longest map text or comment searched (their buffers hold
// this many bytes and a terminator); longer ones are cut.
inline constexpr size_t SearchTextLimit = 1023;

// Whether the map file name (relative to the current directory) holds upperText in the chosen
// text (Title to Players): the string of its "war3map.w3i", its "TRIGSTR_" reference resolved,
// colour codes kept, upper-cased. A file that is no readable archive or has no
// "war3map.w3i" holds nothing.
bool mapTextContains(const char* name, std::string_view upperText, SearchField field);

// Whether the stored comment of name in the section folder of the settings file, upper-cased
// in its stored form ("||" for line breaks), holds upperText.
bool commentContains(const std::string& settingsPath, const std::string& folder,
                     const std::string& name, std::string_view upperText);

// The dialog's test of one entry of a folder (the current directory): folders never pass;
// files pass by commentContains for Comment, else by mapTextContains.
bool entryMatches(const FolderEntry& entry, std::string_view upperText, SearchField field,
                  const std::string& folder, const std::string& settingsPath);

// Walks the upper pane's entries from start to the end of the list and reveals the first that
// passes entryMatches. Returns whether one did.
bool findMapFrom(const SearchContext& context, size_t start, std::string_view upperText,
                 SearchField field);

} // namespace tolvane
