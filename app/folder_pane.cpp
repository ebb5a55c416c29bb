#include "app/folder_pane.h"

#include "platform/ascii_case.h"
#include "platform/filesystem.h"

#include <algorithm>
#include <utility>

namespace tolvane {

namespace {

bool sameFolder(std::string_view a, std::string_view b) {
    return compareNames(a, b) == 0;
}

// Names equal but for case fall back to byte order, since std::sort promises no order among
// equals: "Readme" comes before "readme" because R is 82 and r is 114.
bool nameOrder(const FolderEntry& a, const FolderEntry& b) {
    const int order = compareNames(a.name, b.name);
    return order != 0 ? order < 0 : a.name < b.name;
}

// The index of the first folder entry that names `previousFolder`, else 0.
int entryToSelect(const FolderPane& pane, const std::string& currentFolder,
                  const std::string& previousFolder) {
    // Relies on sortEntries having put the folders first, as the loop ends at the first file.
    // Going up from /a/b to /a, the entry b resolves to /a/b and is chosen; going down from /a to
    // /a/b, the entry ".." resolves to /a.
    for (size_t i = 0; i < pane.entries.size() && isFolder(pane.entries[i]); ++i) {
        if (sameFolder(resolvePath(currentFolder, pane.entries[i].name), previousFolder)) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

} // namespace

int compareNames(std::string_view a, std::string_view b) {
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        // Unsigned bytes put accented UTF-8 letters, whose bytes are 128 and up, after ASCII:
        // "Zoo" comes before "Été".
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

PaneNumber setCurrentPane(ShellState& state, int listView) {
    if (listView == IdUpperList) {
        state.current = UpperPane;
    } else if (listView == IdLowerList) {
        state.current = LowerPane;
    } else {
        return NoPane;
    }
    return state.current;
}

const FolderEntry* entryAt(const FolderPane& pane, int index) {
    if (index < 0 || static_cast<size_t>(index) >= pane.entries.size()) {
        return nullptr;
    }
    return &pane.entries[static_cast<size_t>(index)];
}

FolderEntry* entryAt(FolderPane& pane, int index) {
    // Without as_const this overload would call itself forever.
    return const_cast<FolderEntry*>(entryAt(std::as_const(pane), index));
}

void listFolder(Shell shell, int listView) {
    if (setCurrentPane(shell.state, listView) == NoPane) {
        return;
    }
    FolderPane& pane = shell.state.currentPane();
    std::vector<FolderEntry> found;
    enumerateCurrentDirectory(found);
    pane.entries.clear();
    pane.entries.reserve(found.size());
    for (FolderEntry& entry : found) {
        if (entry.name != "." && (isFolder(entry) || pane.keepsFiles)) {
            pane.entries.push_back(std::move(entry));
        }
    }
    sortEntries(pane.entries, pane.keepsFiles);

    shell.window.listDeleteAll(listView);
    for (size_t i = 0; i < pane.entries.size(); ++i) {
        shell.window.listInsertItem(listView, static_cast<int>(i), pane.entries[i].name,
                                    isFolder(pane.entries[i]) ? ImageFolder : ImageFile);
    }

    const std::string currentFolder = currentDirectory();
    const int chosen = entryToSelect(pane, currentFolder, pane.folder);
    pane.folder = currentFolder;
    shell.window.setControlText(pane.pathLineId, pane.folder);

    shell.state.listingInProgress = true;
    revealEntry(shell.window, listView, chosen);
    shell.state.listingInProgress = false;
}

void revealEntry(WindowSystem& window, int listView, int index) {
    window.listSelectItem(listView, index);
    window.listEnsureVisible(listView, index);
}

void openSelectedFolder(Shell shell) {
    const FolderPane& pane = shell.state.currentPane();
    const FolderEntry* entry = entryAt(pane, shell.window.listSelectedItem(pane.listView));
    if (entry == nullptr || !isFolder(*entry)) {
        return;
    }
    const std::string name = entry->name;
    setCurrentDirectory(pane.folder);
    setCurrentDirectory(name);
    listFolder(shell, pane.listView);
}

void goToParentFolder(Shell shell) {
    const FolderPane& pane = shell.state.currentPane();
    setCurrentDirectory(pane.folder);
    setCurrentDirectory("..");
    listFolder(shell, pane.listView);
}

void removeEntryAt(Shell shell, int index) {
    FolderPane& pane = shell.state.currentPane();
    if (entryAt(pane, index) == nullptr) {
        return;
    }
    pane.entries.erase(pane.entries.begin() + index);
    shell.window.listDeleteItem(pane.listView, index);
    revealEntry(shell.window, pane.listView, index);
}

} // namespace tolvane
