#pragma once

#include "platform/folder_entry.h"

#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

// Orders two names: ASCII letters A-Z count as a-z, every other byte by its unsigned value.
// Negative, zero or positive like strcmp.
int compareNames(std::string_view a, std::string_view b);

// Orders two names as compareNames does, except that each run of digits counts by its value
// wherever both names have one at the same place: "(2)" before "(10)", "v9" before "v010".
// Names that this finds equal ("07" and "7") are ordered by compareNames.
int compareNamesByNumbers(std::string_view a, std::string_view b);

// How a pane lists a folder beyond what it always does; the defaults list every entry in the
// order of compareNames.
struct ListingChoices {
    bool numbersByValue = false; // names sorted by compareNamesByNumbers
    bool hideDotEntries = false; // entries whose name starts with "." left out (".." stays)
    bool operator==(const ListingChoices&) const = default;
};

// Sorts listed entries in three passes: folders before files, then the folders by name, then,
// when sortFiles is set, the files by name (compareNames, or compareNamesByNumbers with
// numbersByValue; names that compare equal keep a fixed order, by their bytes).
void sortEntries(std::vector<FolderEntry>& entries, bool sortFiles, bool numbersByValue = false);

// The entries of folder (a full path) as a pane lists them: every entry but "." (and, with
// hideDotEntries, but those whose name starts with "." other than ".."), files only withFiles,
// sorted by sortEntries (the files too when they are kept). A folder that cannot be read lists
// as empty.
std::vector<FolderEntry> folderListing(const std::string& folder, bool withFiles,
                                       ListingChoices choices = {});

inline bool isFolder(const FolderEntry& entry) {
    return entry.isFolder;
}

} // namespace tolvane
