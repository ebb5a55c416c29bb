#pragma once

#include "platform/folder_entry.h"

#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

// Orders two names: ASCII letters A-Z count as a-z, every other byte by its unsigned value.
// Negative, zero or positive like strcmp.
int compareNames(std::string_view a, std::string_view b);

// Sorts listed entries in three passes: folders before files, then the folders by name, then,
// when sortFiles is set, the files by name (compareNames; names that compare equal keep a
// fixed order, by their bytes).
void sortEntries(std::vector<FolderEntry>& entries, bool sortFiles);

// The entries of folder (a full path) as a pane lists them: every entry but ".", files only
// withFiles, sorted by sortEntries (the files too when they are kept). A folder that cannot be
// read lists as empty.
std::vector<FolderEntry> folderListing(const std::string& folder, bool withFiles);

inline bool isFolder(const FolderEntry& entry) {
    return entry.isFolder;
}

} // namespace tolvane
