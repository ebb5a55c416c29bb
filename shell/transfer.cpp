#include "shell/transfer.h"

#include "platform/error_reason.h"
#include "platform/filesystem.h"
#include "platform/i18n.h"
#include "platform/path_steps.h"
#include "presentation/display_name.h"
#include "shell/catalogue_upkeep.h"
#include "shell/comments.h"
#include "shell/folder_pane.h"
#include "shell/messages.h"
#include "shell/undo.h"

#include <cerrno>
#include <string>
#include <utility>

namespace tolvane {
namespace {

std::string_view captionOf(Transfer transfer) {
    return transfer == Transfer::Move ? translate("Déplacement") : translate("Copie");
}

// The name the notices give a folder: its last step ("/" for the root).
std::string shownFolderName(const std::string& folder) {
    const std::string last = lastPathStep(folder);
    return displayName(last.empty() ? folder : last);
}

// Whether the folder at `folder` is the folder at path or lies beneath it, links resolved.
bool isAtOrInside(const std::string& folder, const std::string& path) {
    const std::string real = realPath(path);
    const std::string target = realPath(folder);
    return !real.empty() && !target.empty() && (target == real || isBeneathFolder(target, real));
}

// What the notice says of a transfer done.
std::string transferNotice(Transfer transfer, const FileCommand& command,
                           const std::string& folder) {
    const size_t count = command.steps.size();
    const std::string shown = shownFolderName(folder);
    if (transfer == Transfer::Move) {
        return count == 1
                   ? translateFormat("Déplacé dans %1$s", shown)
                   : translatePluralFormat("%1$s élément déplacé dans %2$s",
                                           "%1$s éléments déplacés dans %2$s", count, count, shown);
    }
    if (count > 1) {
        return translatePluralFormat("%1$s élément copié dans %2$s",
                                     "%1$s éléments copiés dans %2$s", count, count, shown);
    }
    const FileCommandStep& step = command.steps.front();
    return step.after.name == step.before.name
               ? translateFormat("Copié dans %1$s", shown)
               : translateFormat("Copié dans %1$s sous le nom « %2$s »", shown,
                                 displayName(step.after.name));
}

// One entry moved or copied; its step, or nothing (errno telling why) when it stayed.
std::optional<FileCommandStep> transferEntry(Shell shell, Transfer transfer, const EntryPath& from,
                                             bool& intoItself) {
    ShellState& state = shell.state;
    const std::string fromPath = pathInFolder(from.folder, from.name);
    const EntryStatus status = examineEntry(fromPath);
    if (status.kind == EntryKind::Missing) {
        return std::nullopt;
    }
    const bool wholeFolder = status.kind == EntryKind::Folder;
    const std::string& destination = state.lowerPane.folder;
    if (wholeFolder && isAtOrInside(destination, fromPath)) {
        intoItself = true;
        return std::nullopt;
    }
    EntryPath to{destination, from.name};
    if (transfer == Transfer::Copy) {
        to.name = freeNameIn(destination, from.name);
        if (to.name.empty() || !copyEntry(fromPath, pathInFolder(to.folder, to.name))) {
            return std::nullopt;
        }
    } else if (!moveEntry(fromPath, pathInFolder(to.folder, to.name))) {
        return std::nullopt;
    }
    const std::optional<std::string> box = commentBoxOf(shell, from);
    const bool written = transfer == Transfer::Copy
                             ? copyComments(state, from, to, wholeFolder, box)
                             : carryComments(state, from, to, wholeFolder, box);
    if (!written) {
        reportFailure(shell.window, captionOf(transfer),
                      translateFormat("Le commentaire de « %1$s » n'a pas pu le suivre dans « %2$s "
                                      "».",
                                      displayName(from.name), displayName(state.settingsPath)),
                      errorReason(errno));
    }
    const std::string toPath = pathInFolder(to.folder, to.name);
    if (state.upkeep != nullptr) {
        if (transfer == Transfer::Copy) {
            state.upkeep->added(toPath);
        } else {
            state.upkeep->moved(fromPath, toPath);
        }
    }
    // A moved map's comment has gone with it, the box's text when there was one.
    if (transfer == Transfer::Move && state.shownMap &&
        (*state.shownMap == from ||
         isBeneathFolder(pathInFolder(state.shownMap->folder, state.shownMap->name), fromPath))) {
        state.shownMap.reset();
    }
    return commandStep(from, to, wholeFolder);
}

} // namespace

std::vector<int> draggedEntries(Shell shell) {
    std::vector<int> dragged;
    for (const int index : shell.window.listSelectedItems(IdUpperList)) {
        const FolderEntry* entry = entryAt(shell.state.upperPane, index);
        if (entry != nullptr && entry->name != "..") {
            dragged.push_back(index);
        }
    }
    return dragged;
}

void transferToLowerPane(Shell shell, Transfer transfer) {
    ShellState& state = shell.state;
    std::vector<std::string> names;
    for (const int index : draggedEntries(shell)) {
        names.push_back(state.upperPane.entries[static_cast<size_t>(index)].name);
    }
    if (names.empty()) {
        return;
    }
    setCurrentPane(state, IdUpperList);
    if (!checkPaneFolder(shell, state.upperPane, captionOf(transfer)) ||
        !checkPaneFolder(shell, state.lowerPane, captionOf(transfer))) {
        return;
    }
    rememberFolder(state.upperPane.folder);
    FileCommand command{
        transfer == Transfer::Move ? FileCommandKind::Move : FileCommandKind::Copy, {}, {}};
    std::vector<std::string> left;
    std::string stayed;
    int reason = 0;
    bool intoItself = false;
    bool folderCame = false;
    for (const std::string& name : names) {
        const EntryPath from{state.upperPane.folder, name};
        if (std::optional<FileCommandStep> step =
                transferEntry(shell, transfer, from, intoItself)) {
            folderCame = folderCame ||
                         examinePath(pathInFolder(step->after.folder, step->after.name)).kind ==
                             PathKind::Folder;
            left.push_back(name);
            command.steps.push_back(std::move(*step));
        } else {
            reason = errno;
            stayed += (stayed.empty() ? "« " : ", « ") + displayName(name) + " »";
        }
    }
    const std::string destination = state.lowerPane.folder;
    if (transfer == Transfer::Move) {
        removeEntriesNamed(shell, state.upperPane, left);
    }
    if (folderCame) {
        // The lower pane lists folders: the new ones show there.
        listAgainKeeping(shell, state.lowerPane);
        setCurrentPane(state, IdUpperList);
    }
    if (!stayed.empty()) {
        reportFailure(shell.window, captionOf(transfer),
                      transfer == Transfer::Move
                          ? translateFormat("Impossible de déplacer %1$s vers « %2$s ».", stayed,
                                            displayName(destination))
                          : translateFormat("Impossible de copier %1$s dans « %2$s ».", stayed,
                                            displayName(destination)),
                      intoItself ? translate("un dossier ne peut pas aller dans lui-même ni "
                                             "sous lui-même")
                                 : errorReason(reason));
    }
    if (!command.steps.empty()) {
        command.notice = transferNotice(transfer, command, destination);
        recordCommand(shell, std::move(command));
    }
}

} // namespace tolvane
