#include "app/file_operations.h"

#include "app/comments.h"
#include "app/folder_pane.h"
#include "platform/filesystem.h"
#include "platform/profile.h"
#include "platform/utf8.h"

namespace tolvane {

namespace {

void removeComment(const ShellState& state, const std::string& folder, const std::string& name) {
    writeProfileString(folder, name, std::nullopt, state.settingsPath);
}

// Stores comment under name in folder's section unless it is empty.
void storeComment(const ShellState& state, const std::string& folder, const std::string& name,
                  const std::string& comment) {
    if (!comment.empty()) {
        writeProfileString(folder, name, comment, state.settingsPath);
    }
}

// The move of a drop that counts (see dropOnLowerPane).
void moveSelectedMapToLowerPane(Shell shell) {
    ShellState& state = shell.state;
    const int index = shell.window.listSelectedItem(IdUpperList);
    const FolderEntry* entry = entryAt(state.upperPane, index);
    if (entry == nullptr) {
        return;
    }
    setCurrentPane(state, IdUpperList);
    const std::string name = entry->name;
    std::string destination = state.lowerPane.folder;
    if (!destination.ends_with('/')) {
        destination += '/';
    }
    destination += name;
    setCurrentDirectory(state.upperPane.folder);
    if (!moveEntry(name, destination)) {
        return;
    }
    const std::string comment = commentBoxForStorage(shell.window);
    if (!comment.empty()) {
        removeComment(state, state.upperPane.folder, name);
        storeComment(state, state.lowerPane.folder, name, comment);
    }
    removeEntryAt(shell, index);
}

} // namespace

void createFolder(Shell shell) {
    shell.window.openNewFolderDialog([shell](const std::string& typedName) {
        const FolderPane& pane = shell.state.currentPane();
        setCurrentDirectory(pane.folder);
        createDirectory(cutToCapacity(typedName, TextCapacity));
        listFolder(shell, pane.listView);
    });
}

void startRename(Shell shell) {
    const FolderPane& pane = shell.state.currentPane();
    shell.window.listEditLabel(pane.listView, shell.window.listSelectedItem(pane.listView));
}

void finishRename(Shell shell, int listView, int index, const std::optional<std::string>& newText) {
    // The pane is the one whose label was edited: the current pane, as the editing list view
    // has the focus until the edit ends.
    FolderPane* pane = shell.state.paneOf(listView);
    if (!newText || pane == nullptr) {
        return;
    }
    FolderEntry* entry = entryAt(*pane, index);
    if (entry == nullptr || entry->name == "..") {
        return;
    }
    setCurrentDirectory(pane->folder);
    if (!moveEntry(entry->name, *newText)) {
        return;
    }
    removeComment(shell.state, pane->folder, entry->name);
    entry->name = *newText;
    shell.window.listSetItemText(pane->listView, index, entry->name);
    storeComment(shell.state, pane->folder, entry->name, commentBoxForStorage(shell.window));
}

void deleteSelectedEntry(Shell shell) {
    if (shell.window.messageBox(MainWindowToken, "Supprimer cet élément ?", "Suppression",
                                MessageBoxKind::YesNoQuestion) != MessageBoxAnswer::Yes) {
        return;
    }
    const FolderPane& pane = shell.state.currentPane();
    const int index = shell.window.listSelectedItem(pane.listView);
    const FolderEntry* entry = entryAt(pane, index);
    if (entry == nullptr) {
        return;
    }
    setCurrentDirectory(pane.folder);
    const bool deleted =
        isFolder(*entry) ? removeEmptyFolder(entry->name) : deleteFile(entry->name);
    if (!deleted) {
        return;
    }
    const std::string name = entry->name;
    removeEntryAt(shell, index);
    removeComment(shell.state, pane.folder, name);
}

void beginMapDrag(Shell shell, int listView, Point clientPoint) {
    const ShellState& state = shell.state;
    const int index = shell.window.listSelectionMark(IdUpperList);
    const FolderEntry* entry = entryAt(state.upperPane, index);
    if (listView != IdUpperList || entry == nullptr || isFolder(*entry) ||
        state.upperPane.folder == state.lowerPane.folder) {
        return;
    }
    shell.state.dragInProgress = true;
    shell.window.beginDragImage(IdUpperList, index, clientPoint);
    shell.window.captureMouse();
}

void moveDragImage(Shell shell, Point clientPoint) {
    if (shell.state.dragInProgress) {
        shell.window.moveDragImage(clientPoint);
    }
}

void dropOnLowerPane(Shell shell, Point clientPoint) {
    if (!shell.state.dragInProgress) {
        return;
    }
    shell.window.releaseMouse();
    shell.window.endDragImage();
    if ((shell.window.listHitTest(IdLowerList, clientPoint) & DropHitMask) != 0) {
        moveSelectedMapToLowerPane(shell);
    }
    shell.state.dragInProgress = false;
}

} // namespace tolvane
