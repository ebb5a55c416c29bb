#include "shell/folder_pane.h"

#include "catalogue/indexer.h"
#include "mapinfo/map_condition.h"
#include "mapinfo/map_source.h"
#include "platform/error_reason.h"
#include "platform/filesystem.h"
#include "platform/i18n.h"
#include "platform/path_steps.h"
#include "presentation/display_name.h"
#include "presentation/summary_texts.h"
#include "shell/messages.h"
#include "shell/session.h"

#include <algorithm>
#include <cerrno>
#include <utility>

namespace tolvane {

namespace {

bool sameFolder(std::string_view a, std::string_view b) {
    return compareNames(a, b) == 0;
}

// The index of the first folder entry that names `previousFolder`, else 0.
int entryToSelect(const FolderPane& pane, const std::string& currentFolder,
                  const std::string& previousFolder) {
    for (size_t i = 0; i < pane.entries.size() && isFolder(pane.entries[i]); ++i) {
        if (sameFolder(resolvePath(currentFolder, pane.entries[i].name), previousFolder)) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

// The nearest folder at or above path (a full path) that exists and can be entered; the root
// at worst.
std::string nearestExistingFolder(std::string path) {
    for (;;) {
        if (const std::optional<FolderLocation> location = locateFolder(path)) {
            return location->path;
        }
        if (path == "/" || path.empty()) {
            return "/";
        }
        path = resolvePath(path, "..");
    }
}

// How a pane shows one of its entries: its image and its own tooltip.
struct EntryMark {
    int image = ImageFile;
    std::string toolTip; // why it is marked; empty for none
};

// A folder shows as one (a folder map as a map in the upper pane); a file named as a map is looked
// into, so that one that is damaged or no archive at all is marked as such, and any other file
// shows as a plain file.
EntryMark entryMark(const std::string& folder, const FolderEntry& entry, bool upperPane) {
    if (isFolder(entry)) {
        // A folder map shows as a map in the upper pane, and as the folder it is in the lower.
        return {upperPane && showsAsMap(folder, entry) ? ImageFile : ImageFolder, {}};
    }
    if (!isMapFileName(entry.name)) {
        return {ImagePlainFile, {}};
    }
    const MapFileCondition condition = inspectMapFile(pathInFolder(folder, entry.name).c_str());
    switch (condition.state) {
    case MapFileState::Readable:
        break;
    case MapFileState::NotArchive:
        return {ImagePlainFile, conditionText(condition)};
    case MapFileState::Empty:
    case MapFileState::Cut:
        return {ImageDamagedMap, conditionText(condition)};
    }
    return {ImageFile, {}};
}

bool leadsToPaneFolder(const FolderPane& pane, const std::optional<FolderLocation>& location) {
    return location && location->path == pane.folder && location->identity == pane.folderIdentity;
}

} // namespace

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

bool showsAsMap(const std::string& folder, const FolderEntry& entry) {
    return !isFolder(entry) ||
           (hasMapExtension(entry.name) && isFolderMap(pathInFolder(folder, entry.name)));
}

const FolderEntry* entryAt(const FolderPane& pane, int index) {
    if (index < 0 || static_cast<size_t>(index) >= pane.entries.size()) {
        return nullptr;
    }
    return &pane.entries[static_cast<size_t>(index)];
}

FolderEntry* entryAt(FolderPane& pane, int index) {
    return const_cast<FolderEntry*>(entryAt(std::as_const(pane), index));
}

void listFolder(Shell shell, int listView, const std::string& folder) {
    if (setCurrentPane(shell.state, listView) == NoPane) {
        return;
    }
    FolderPane& pane = shell.state.currentPane();
    pane.entries = folderListing(folder, pane.keepsFiles, shell.state.listing);

    shell.window.listDeleteAll(listView);
    for (size_t i = 0; i < pane.entries.size(); ++i) {
        const EntryMark mark = entryMark(folder, pane.entries[i], listView == IdUpperList);
        shell.window.listInsertItem(listView, static_cast<int>(i),
                                    displayName(pane.entries[i].name), mark.image);
        if (!mark.toolTip.empty()) {
            shell.window.listSetItemToolTip(listView, static_cast<int>(i), mark.toolTip);
        }
    }

    const int chosen = entryToSelect(pane, folder, pane.folder);
    pane.folder = folder;
    const std::optional<FolderLocation> location = locateFolder(folder);
    pane.folderIdentity = location ? location->identity : FileIdentity{};
    shell.window.setControlText(pane.pathLineId, displayName(pane.folder));
    rememberFolder(pane.folder);
    noteRecentFolder(shell.state, pane.folder);

    shell.state.listingInProgress = true;
    revealEntry(shell.window, listView, chosen);
    shell.state.listingInProgress = false;
    if (shell.state.paneListed) {
        shell.state.paneListed();
    }
}

void enterFolder(Shell shell, FolderPane& pane, const std::string& target) {
    if (const std::optional<FolderLocation> location = locateFolder(target)) {
        listFolder(shell, pane.listView, location->path);
    } else if (paneFolderIsThere(pane)) {
        listFolder(shell, pane.listView, pane.folder);
    } else {
        listFolder(shell, pane.listView, nearestExistingFolder(pane.folder));
    }
}

bool paneFolderIsThere(const FolderPane& pane) {
    return leadsToPaneFolder(pane, locateFolder(pane.folder));
}

bool checkPaneFolder(Shell shell, FolderPane& pane, std::string_view caption) {
    const std::optional<FolderLocation> location = locateFolder(pane.folder);
    if (leadsToPaneFolder(pane, location)) {
        return true;
    }
    const std::string reason =
        location ? translate("Ce chemin mène maintenant à un autre dossier.") : errorReason(errno);
    const std::string gone = pane.folder;
    listFolder(shell, pane.listView, nearestExistingFolder(gone));
    reportFailure(shell.window, caption,
                  translateFormat("Le dossier « %1$s » n'existe plus ou a changé : rien n'a été "
                                  "modifié.\nLa liste montre maintenant « %2$s ».",
                                  displayName(gone), displayName(pane.folder)),
                  reason);
    return false;
}

void rememberFolder(const std::string& folder) {
    // The folder current at shutdown is stored as the one to start in.
    setCurrentDirectory(folder);
}

void revealEntry(WindowSystem& window, int listView, int index) {
    window.listSelectItem(listView, index);
    window.listEnsureVisible(listView, index);
}

void openSelectedFolder(Shell shell) {
    FolderPane& pane = shell.state.currentPane();
    const FolderEntry* entry = entryAt(pane, shell.window.listSelectedItem(pane.listView));
    if (entry == nullptr || !isFolder(*entry)) {
        return;
    }
    enterFolder(shell, pane, pathInFolder(pane.folder, entry->name));
}

void goToParentFolder(Shell shell) {
    FolderPane& pane = shell.state.currentPane();
    enterFolder(shell, pane, pathInFolder(pane.folder, ".."));
}

void removeEntryAt(Shell shell, FolderPane& pane, int index) {
    if (entryAt(pane, index) == nullptr) {
        return;
    }
    pane.entries.erase(pane.entries.begin() + index);
    shell.window.listDeleteItem(pane.listView, index);
    revealEntry(shell.window, pane.listView, index);
}

void removeEntriesNamed(Shell shell, FolderPane& pane, const std::vector<std::string>& names) {
    int first = -1;
    for (const std::string& name : names) {
        const int index = indexOfEntry(pane, name);
        if (index < 0) {
            continue;
        }
        pane.entries.erase(pane.entries.begin() + index);
        shell.window.listDeleteItem(pane.listView, index);
        first = first < 0 ? index : std::min(first, index);
    }
    if (first >= 0) {
        revealEntry(shell.window, pane.listView, first);
    }
}

void listAgainKeeping(Shell shell, FolderPane& pane) {
    const FolderEntry* selected = entryAt(pane, shell.window.listSelectedItem(pane.listView));
    const std::string name = selected != nullptr ? selected->name : std::string();
    const std::string folder = pane.folder;
    enterFolder(shell, pane, folder);
    const int index = name.empty() || pane.folder != folder ? -1 : indexOfEntry(pane, name);
    if (index >= 0 && shell.window.listSelectedItem(pane.listView) != index) {
        revealEntry(shell.window, pane.listView, index);
    }
}

int indexOfEntry(const FolderPane& pane, const std::string& name) {
    for (size_t i = 0; i < pane.entries.size(); ++i) {
        if (pane.entries[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void revealEntryNamed(Shell shell, const std::string& name) {
    const int index = indexOfEntry(shell.state.upperPane, name);
    if (index >= 0) {
        revealEntry(shell.window, IdUpperList, index);
    }
}

bool revealMapInUpperPane(Shell shell, const std::string& path) {
    const std::string folder = parentFolderOf(path);
    if (folder.empty()) {
        return false;
    }
    const std::string name = lastPathStep(path);
    const std::optional<FolderLocation> location = locateFolder(folder);
    if (!location) {
        return false;
    }
    listFolder(shell, IdUpperList, location->path);
    revealEntryNamed(shell, name);
    return true;
}

} // namespace tolvane
