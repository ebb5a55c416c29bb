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

bool numberOrder(const FolderEntry& a, const FolderEntry& b) {
    const int order = compareNamesByNumbers(a.name, b.name);
    return order != 0 ? order < 0 : a.name < b.name;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The run of digits that starts at text[at], without its leading zeros; at moves past it.
std::string_view digitRun(std::string_view text, size_t& at) {
    while (at < text.size() && text[at] == '0') {
        ++at;
    }
    const size_t start = at;
    while (at < text.size() && isDigit(text[at])) {
        ++at;
    }
    return text.substr(start, at - start);
}

bool isDotEntry(const FolderEntry& entry) {
    return entry.name.starts_with('.') && entry.name != "..";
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

int compareNamesByNumbers(std::string_view a, std::string_view b) {
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            const std::string_view x = digitRun(a, i);
            const std::string_view y = digitRun(b, j);
            if (x.size() != y.size()) {
                return x.size() < y.size() ? -1 : 1;
            }
            if (const int order = x.compare(y); order != 0) {
                return order < 0 ? -1 : 1;
            }
            continue;
        }
        const unsigned char x = foldAsciiCase(a[i++]);
        const unsigned char y = foldAsciiCase(b[j++]);
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    if (i < a.size() || j < b.size()) {
        return i < a.size() ? 1 : -1;
    }
    return compareNames(a, b);
}

void sortEntries(std::vector<FolderEntry>& entries, bool sortFiles, bool numbersByValue) {
    const auto order = numbersByValue ? numberOrder : nameOrder;
    const auto firstFile = std::stable_partition(entries.begin(), entries.end(), isFolder);
    std::sort(entries.begin(), firstFile, order);
    if (sortFiles) {
        std::sort(firstFile, entries.end(), order);
    }
}

std::vector<FolderEntry> folderListing(const std::string& folder, bool withFiles,
                                       ListingChoices choices) {
    std::vector<FolderEntry> entries;
    enumerateDirectory(folder, entries);
    std::erase_if(entries, [withFiles, choices](const FolderEntry& entry) {
        return entry.name == "." || !(withFiles || isFolder(entry)) ||
               (choices.hideDotEntries && isDotEntry(entry));
    });
    sortEntries(entries, withFiles, choices.numbersByValue);
    return entries;
}

} // namespace tolvane
