#include "presentation/folder_listing.h"

#include "platform/ascii_case.h"
#include "platform/filesystem.h"

#include <algorithm>

namespace tolvane {
namespace {

bool nameOrder(const FolderEntry& a, const FolderEntry& b) {
    const int order = compareNames(a.name, b.name);
    return order != 0 ? order < 0 : a.name < b.name;
}

} // namespace

int compareNames(std::string_view a, std::string_view b) {
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        const unsigned char x = foldAsciiCase(a[i]);
        const unsigned char y = foldAsciiCase(b[i]);
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

void sortEntries(std::vector<FolderEntry>& entries, bool sortFiles) {
    const auto firstFile = std::stable_partition(entries.begin(), entries.end(), isFolder);
    std::sort(entries.begin(), firstFile, nameOrder);
    if (sortFiles) {
        std::sort(firstFile, entries.end(), nameOrder);
    }
}

std::vector<FolderEntry> folderListing(const std::string& folder, bool withFiles) {
    std::vector<FolderEntry> entries;
    enumerateDirectory(folder, entries);
    std::erase_if(entries, [withFiles](const FolderEntry& entry) {
        return entry.name == "." || !(withFiles || isFolder(entry));
    });
    sortEntries(entries, withFiles);
    return entries;
}

} // namespace tolvane
