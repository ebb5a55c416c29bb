#include "shell/file_operations.h"

#include "platform/error_reason.h"
#include "platform/filesystem.h"
#include "platform/i18n.h"
#include "platform/path_steps.h"
#include "platform/trash.h"
#include "platform/utf8.h"
#include "presentation/display_name.h"
#include "shell/catalogue_upkeep.h"
#include "shell/comments.h"
#include "shell/folder_pane.h"
#include "shell/messages.h"
#include "shell/transfer.h"
#include "shell/undo.h"

#include <cerrno>

namespace tolvane {

namespace {

// The captions of the operations' message boxes.
std::string_view newFolderCaption() {
    return translate("Création dossier");
}
std::string_view renameCaption() {
    return translate("Renommer");
}
std::string_view deleteCaption() {
    return translate("Suppression");
}

// The file system has done its part; says so when the comments could not follow.
void carryCommentsOrReport(Shell shell, const EntryPath& from, const EntryPath& to, bool isFolder,
                           std::string_view caption) {
    if (!carryComments(shell.state, from, to, isFolder, commentBoxOf(shell, from))) {
        reportFailure(shell.window, caption,
                      translateFormat("Le commentaire de « %1$s » n'a pas pu le suivre dans « %2$s "
                                      "».",
                                      displayName(from.name),
                                      displayName(shell.state.settingsPath)),
                      errorReason(errno));
    }
}

// Why a name cannot be given to an entry, for the user; empty when it can. A name is one step
// of a path: it cannot hold "/", nor the zero byte that ends a name for the system.
std::string nameRefusal(const std::string& name) {
    if (name.find('/') != std::string::npos) {
        return translate("Un nom ne peut pas contenir « / », qui sépare les dossiers d'un chemin.");
    }
    if (name.find('\0') != std::string::npos) {
        return translate("Un nom ne peut pas contenir le caractère nul (\\x00).");
    }
    return {};
}

void recordNewFolder(Shell shell, const FolderPane& pane, const std::string& name) {
    const EntryPath place{pane.folder, name};
    recordCommand(shell, FileCommand{FileCommandKind::NewFolder,
                                     {commandStep(place, place, true)},
                                     translateFormat("Dossier « %1$s » créé", displayName(name))});
}

// Whether a drop at the point would count: it lies inside the lower pane's list.
bool dropCountsAt(Shell shell, Point clientPoint) {
    return (shell.window.listHitTest(IdLowerList, clientPoint) & DropHitMask) != 0;
}

// Marks the lower pane's path line as the drop's destination, or takes the mark away: the
// destination is the lower pane's own folder, never a folder row under the cursor.
void showDropTarget(Shell shell, bool shown) {
    if (shell.state.dropTargetShown != shown) {
        shell.state.dropTargetShown = shown;
        shell.window.showDropTarget(IdLowerPathLine, shown);
    }
}

// Whether place is the entry at path or lies beneath it.
bool isAtOrBeneath(const EntryPath& place, const std::string& path) {
    const std::string placePath = pathInFolder(place.folder, place.name);
    return placePath == path || isBeneathFolder(placePath, path);
}

// The entry of a deletion as it was when Delete was pressed: what the pane listed and what lay
// on the disk under that name.
struct PinnedEntry {
    FolderPane* pane;
    EntryPath place;
    bool isFolder;      // as listed: a folder, or a link that leads to one
    EntryStatus status; // the entry itself, a link not followed

    // Whether the pane still shows it, in the same folder.
    bool stillShown() const {
        const int index = indexOfEntry(*pane, place.name);
        return pane->folder == place.folder && index >= 0 &&
               tolvane::isFolder(pane->entries[static_cast<size_t>(index)]) == isFolder;
    }
    std::string path() const { return pathInFolder(place.folder, place.name); }
    // A folder (not a link to one): it goes with everything in it.
    bool isWholeFolder() const { return status.kind == EntryKind::Folder; }
};

bool askYes(Shell shell, const std::string& question) {
    return shell.window.messageBox(MainWindowToken, question, deleteCaption(),
                                   MessageBoxKind::YesNoQuestion) == MessageBoxAnswer::Yes;
}

// The question before a deletion: it names the entry, and says what goes to the trash.
std::string deleteQuestion(const PinnedEntry& entry) {
    const std::string name = displayName(entry.place.name);
    if (entry.isWholeFolder()) {
        return translateFormat("Supprimer cet élément ?\nLe dossier « %1$s » et tout ce qu'il "
                               "contient vont dans la corbeille.",
                               name);
    }
    if (entry.status.kind == EntryKind::Link && entry.isFolder) {
        return translateFormat("Supprimer cet élément ?\nLe lien « %1$s » va dans la corbeille ; "
                               "le dossier vers lequel il mène reste en place avec son contenu.",
                               name);
    }
    return translateFormat("Supprimer cet élément ?\n%1$s", name);
}

// Whether the disk still holds the very entry that was asked about. Says why when it does not,
// and then nothing may be deleted.
bool stillTheAskedEntry(Shell shell, const PinnedEntry& entry) {
    const EntryStatus now = examineEntry(entry.path());
    const int error = errno;
    if (now == entry.status) {
        return true;
    }
    const std::string name = displayName(entry.place.name);
    if (now.kind == EntryKind::Missing) {
        reportFailure(shell.window, deleteCaption(),
                      translateFormat("Impossible de supprimer « %1$s ».", name),
                      errorReason(error));
    } else {
        reportFailure(shell.window, deleteCaption(),
                      translateFormat("« %1$s » a été remplacé depuis la question : rien n'a été "
                                      "supprimé.",
                                      name),
                      {});
    }
    return false;
}

// Deletes the entry for good, once the user has agreed to it: a file, a link (never what it
// leads to) or an empty folder.
bool deleteForGood(Shell shell, const PinnedEntry& entry, const std::string& trashReason) {
    if (!askYes(shell, translateFormat("« %1$s » ne peut pas aller dans la corbeille :\n%2$s\n\nLe "
                                       "supprimer définitivement ?",
                                       displayName(entry.place.name), trashReason)) ||
        !entry.stillShown() || !stillTheAskedEntry(shell, entry)) {
        return false;
    }
    if (entry.isWholeFolder() ? removeEmptyFolder(entry.path()) : deleteFile(entry.path())) {
        return true;
    }
    reportFailure(
        shell.window, deleteCaption(),
        translateFormat("Impossible de supprimer « %1$s ».", displayName(entry.place.name)),
        errorReason(errno));
    return false;
}

// What became of an entry the user asked to delete.
struct Deletion {
    bool gone = false;       // it is no longer at its place
    bool inTrash = false;    // it went to the trash (else it was deleted for good)
    std::string trashedPath; // where it lies in the trash, when the trash could tell
};

TrashResult sendToTrash(Shell shell, const std::string& path) {
    return shell.state.trash != nullptr
               ? shell.state.trash->moveToTrash(path)
               : TrashResult{
                     TrashOutcome::NoTrash, translate("Aucune corbeille n'est disponible."), {}};
}

// Puts the entry in the trash, a folder with everything in it. When no trash can take it, a
// file, a link or an empty folder is deleted for good if the user agrees; a folder that holds
// anything stays. Says why when the entry stays.
Deletion deletePinnedEntry(Shell shell, const PinnedEntry& entry) {
    const TrashResult trashed = sendToTrash(shell, entry.path());
    switch (trashed.outcome) {
    case TrashOutcome::Moved:
        return Deletion{true, true, trashed.trashedPath};
    case TrashOutcome::Missing:
        reportFailure(
            shell.window, deleteCaption(),
            translateFormat("Impossible de supprimer « %1$s ».", displayName(entry.place.name)),
            trashed.reason);
        return {};
    case TrashOutcome::NoTrash:
        break;
    }
    if (entry.isWholeFolder() && !folderIsEmpty(entry.path())) {
        reportFailure(shell.window, deleteCaption(),
                      translateFormat("Le dossier « %1$s » ne peut pas aller dans la corbeille ; "
                                      "il reste en place avec tout ce qu'il contient, car un "
                                      "dossier qui n'est pas vide n'est jamais supprimé "
                                      "définitivement.",
                                      displayName(entry.place.name)),
                      trashed.reason);
        return {};
    }
    return Deletion{deleteForGood(shell, entry, trashed.reason), false, {}};
}

// The comments of an entry gone from its place: kept under its place in the trash, removed
// with it when it was deleted for good. Says so when the settings file cannot be written.
void settleComments(Shell shell, const PinnedEntry& entry, const Deletion& deletion) {
    const bool written =
        deletion.inTrash
            ? keepCommentsInTrash(shell.state, entry.place, deletion.trashedPath,
                                  entry.isWholeFolder(), commentBoxOf(shell, entry.place))
            : removeComments(shell.state, entry.place, entry.isWholeFolder());
    if (!written) {
        reportFailure(shell.window, deleteCaption(),
                      translateFormat("Le commentaire de « %1$s » n'a pas pu être retiré de « %2$s "
                                      "».",
                                      displayName(entry.place.name),
                                      displayName(shell.state.settingsPath)),
                      errorReason(errno));
    }
    if (shell.state.upkeep != nullptr) {
        shell.state.upkeep->removed(entry.path());
    }
    // The box must not bring the deleted map's comment back to its old place.
    if (shell.state.shownMap && isAtOrBeneath(*shell.state.shownMap, entry.path())) {
        shell.state.shownMap.reset();
    }
}

// The step of an entry put in the trash, for its undo; none when the trash cannot say where.
std::optional<FileCommandStep> trashStep(const PinnedEntry& entry, const Deletion& deletion) {
    if (!deletion.inTrash || deletion.trashedPath.empty()) {
        return std::nullopt;
    }
    return commandStep(
        entry.place,
        EntryPath{parentFolderOf(deletion.trashedPath), lastPathStep(deletion.trashedPath)},
        entry.isWholeFolder());
}

// Several entries of the upper pane, after one question naming how many: each goes to the
// trash, a folder with everything in it. None is ever deleted for good here: those the trash
// cannot take stay, and one message says which.
void deleteSeveralEntries(Shell shell, FolderPane& pane, const std::vector<PinnedEntry>& entries) {
    const size_t count = entries.size();
    if (!askYes(shell, translatePluralFormat("Supprimer %1$s élément ?\nIl va dans la corbeille.",
                                             "Supprimer ces %1$s éléments ?\nIls vont dans la "
                                             "corbeille, chaque dossier avec tout ce qu'il "
                                             "contient.",
                                             count, count)) ||
        !checkPaneFolder(shell, pane, deleteCaption())) {
        return;
    }
    rememberFolder(pane.folder);
    FileCommand command{FileCommandKind::Trash, {}, {}};
    std::vector<std::string> removed;
    std::string stayed;
    std::string reason;
    for (const PinnedEntry& entry : entries) {
        if (!entry.stillShown() || examineEntry(entry.path()) != entry.status) {
            continue; // gone or replaced meanwhile: it is not the entry asked about
        }
        const TrashResult trashed = sendToTrash(shell, entry.path());
        if (trashed.outcome != TrashOutcome::Moved) {
            stayed += (stayed.empty() ? "« " : ", « ") + displayName(entry.place.name) + " »";
            reason = trashed.reason;
            continue;
        }
        const Deletion deletion{true, true, trashed.trashedPath};
        settleComments(shell, entry, deletion);
        if (const std::optional<FileCommandStep> step = trashStep(entry, deletion)) {
            command.steps.push_back(*step);
        }
        removed.push_back(entry.place.name);
    }
    removeEntriesNamed(shell, pane, removed);
    if (!stayed.empty()) {
        reportFailure(shell.window, deleteCaption(),
                      translateFormat("Ces éléments ne peuvent pas aller dans la corbeille ; ils "
                                      "restent en place : %1$s.",
                                      stayed),
                      reason);
    }
    if (removed.empty()) {
        return;
    }
    command.notice =
        translatePluralFormat("%1$s élément mis à la corbeille", "%1$s éléments mis à la corbeille",
                              removed.size(), removed.size());
    if (command.steps.size() == removed.size()) {
        recordCommand(shell, std::move(command));
    } else {
        tellDone(shell, command.notice);
    }
}

// The entry selected in the pane as the disk holds it; nothing, and the user told why, when it
// is gone or no longer of the kind the pane lists.
std::optional<PinnedEntry> pinSelectedEntry(Shell shell, FolderPane& pane,
                                            const FolderEntry& selected) {
    PinnedEntry entry{&pane, EntryPath{pane.folder, selected.name}, isFolder(selected), {}};
    entry.status = examineEntry(entry.path());
    const int error = errno;
    const std::string name = displayName(entry.place.name);
    if (entry.status.kind == EntryKind::Missing) {
        reportFailure(shell.window, deleteCaption(),
                      translateFormat("Impossible de supprimer « %1$s ».", name),
                      errorReason(error));
        return std::nullopt;
    }
    const bool listedRight = entry.status.kind == EntryKind::Link ||
                             (entry.status.kind == EntryKind::Folder) == entry.isFolder;
    if (!listedRight) {
        reportFailure(shell.window, deleteCaption(),
                      translateFormat("« %1$s » n'est plus ce que le volet montre : rien n'a été "
                                      "supprimé. Rafraîchissez le volet (F5).",
                                      name),
                      {});
        return std::nullopt;
    }
    return entry;
}

} // namespace

void createFolder(Shell shell) {
    shell.window.openNewFolderDialog([shell](const std::string& typedName) {
        FolderPane& pane = shell.state.currentPane();
        if (!checkPaneFolder(shell, pane, newFolderCaption())) {
            return;
        }
        const std::string name = cutToCapacity(typedName, TextCapacity);
        const bool made = !name.empty() && createDirectory(pathInFolder(pane.folder, name));
        if (!name.empty() && !made) {
            reportFailure(
                shell.window, newFolderCaption(),
                translateFormat("Impossible de créer le dossier « %1$s ».", displayName(name)),
                errorReason(errno));
        }
        listFolder(shell, pane.listView, pane.folder);
        if (made) {
            recordNewFolder(shell, pane, name);
        }
        // The new folder is the one selected, where the listing shows it.
        if (const int index = made ? indexOfEntry(pane, name) : -1; index >= 0) {
            revealEntry(shell.window, pane.listView, index);
        }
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
    // The label editor starts with the name as shown: only a text the user changed renames.
    if (entry == nullptr || entry->name == ".." || newText->empty() ||
        *newText == displayName(entry->name)) {
        return;
    }
    // The text is read back as it is shown, so that the bytes of a name that is no UTF-8 stay
    // as they were wherever the user left the name as it was.
    const std::string newName = nameFromDisplay(*newText);
    if (const std::string refusal = nameRefusal(newName); !refusal.empty()) {
        reportFailure(shell.window, renameCaption(),
                      translateFormat("Impossible de renommer « %1$s » en « %2$s ».",
                                      displayName(entry->name), displayName(newName)),
                      refusal);
        return;
    }
    if (!checkPaneFolder(shell, *pane, renameCaption())) {
        return;
    }
    rememberFolder(pane->folder);
    const EntryPath from{pane->folder, entry->name};
    const EntryPath to{pane->folder, newName};
    if (!moveEntry(pathInFolder(from.folder, from.name), pathInFolder(to.folder, to.name))) {
        reportFailure(shell.window, renameCaption(),
                      translateFormat("Impossible de renommer « %1$s » en « %2$s ».",
                                      displayName(from.name), displayName(newName)),
                      errorReason(errno));
        return;
    }
    carryCommentsOrReport(shell, from, to, isFolder(*entry), renameCaption());
    if (shell.state.upkeep != nullptr) {
        shell.state.upkeep->moved(pathInFolder(from.folder, from.name),
                                  pathInFolder(to.folder, to.name));
    }
    if (shell.state.shownMap == from) {
        shell.state.shownMap = to;
    }
    entry->name = newName;
    shell.window.listSetItemText(pane->listView, index, displayName(entry->name));
    recordCommand(shell, FileCommand{FileCommandKind::Rename,
                                     {commandStep(from, to, isFolder(*entry))},
                                     translateFormat("Renommé en « %1$s »", displayName(to.name))});
}

void deleteSelectedEntry(Shell shell) {
    FolderPane& pane = shell.state.currentPane();
    if (pane.keepsFiles) {
        const std::vector<int> chosen = shell.window.listSelectedItems(pane.listView);
        std::vector<const FolderEntry*> several;
        for (const int index : chosen) {
            const FolderEntry* entry = entryAt(pane, index);
            if (entry != nullptr && entry->name != "..") {
                several.push_back(entry);
            }
        }
        if (several.size() > 1) {
            if (!checkPaneFolder(shell, pane, deleteCaption())) {
                return;
            }
            std::vector<PinnedEntry> entries;
            for (const FolderEntry* entry : several) {
                if (std::optional<PinnedEntry> pinned = pinSelectedEntry(shell, pane, *entry)) {
                    entries.push_back(std::move(*pinned));
                }
            }
            if (!entries.empty()) {
                deleteSeveralEntries(shell, pane, entries);
            }
            return;
        }
    }
    const FolderEntry* selected = entryAt(pane, shell.window.listSelectedItem(pane.listView));
    if (selected == nullptr || selected->name == ".." ||
        !checkPaneFolder(shell, pane, deleteCaption())) {
        return;
    }
    // The entry is taken now: the question leaves the window and the search dialog usable, and
    // whatever the selection or the disk does meanwhile, only this entry may go.
    const std::optional<PinnedEntry> entry = pinSelectedEntry(shell, pane, *selected);
    if (!entry || !askYes(shell, deleteQuestion(*entry)) || !entry->stillShown() ||
        !checkPaneFolder(shell, pane, deleteCaption()) || !stillTheAskedEntry(shell, *entry)) {
        return;
    }
    rememberFolder(entry->place.folder);
    const Deletion deletion = deletePinnedEntry(shell, *entry);
    if (!deletion.gone) {
        return;
    }
    settleComments(shell, *entry, deletion);
    if (entry->stillShown()) {
        removeEntryAt(shell, pane, indexOfEntry(pane, entry->place.name));
    }
    const std::string name = displayName(entry->place.name);
    if (const std::optional<FileCommandStep> step = trashStep(*entry, deletion)) {
        recordCommand(shell, FileCommand{FileCommandKind::Trash,
                                         {*step},
                                         translateFormat("« %1$s » mis à la corbeille", name)});
    } else {
        tellDone(shell, deletion.inTrash
                            ? translateFormat("« %1$s » mis à la corbeille", name)
                            : translateFormat("« %1$s » supprimé définitivement", name));
    }
}

void beginMapDrag(Shell shell, int listView, Point clientPoint) {
    const ShellState& state = shell.state;
    const int index = shell.window.listSelectionMark(IdUpperList);
    const FolderEntry* entry = entryAt(state.upperPane, index);
    if (listView != IdUpperList || entry == nullptr || entry->name == ".." ||
        draggedEntries(shell).empty() || state.upperPane.folder == state.lowerPane.folder) {
        return;
    }
    shell.state.dragInProgress = true;
    shell.window.beginDragImage(IdUpperList, index, clientPoint);
    shell.window.captureMouse();
}

void moveDragImage(Shell shell, Point clientPoint) {
    if (shell.state.dragInProgress) {
        shell.window.moveDragImage(clientPoint);
        showDropTarget(shell, dropCountsAt(shell, clientPoint));
    }
}

void dropOnLowerPane(Shell shell, Point clientPoint) {
    if (!shell.state.dragInProgress) {
        return;
    }
    shell.window.releaseMouse();
    shell.window.endDragImage();
    showDropTarget(shell, false);
    if (dropCountsAt(shell, clientPoint)) {
        transferToLowerPane(shell, shell.window.controlKeyHeld() ? Transfer::Copy : Transfer::Move);
    }
    shell.state.dragInProgress = false;
}

} // namespace tolvane
