#include "shell/undo.h"

#include "platform/error_reason.h"
#include "platform/filesystem.h"
#include "platform/i18n.h"
#include "platform/trash.h"
#include "presentation/display_name.h"
#include "shell/catalogue_upkeep.h"
#include "shell/comments.h"
#include "shell/folder_pane.h"
#include "shell/messages.h"

#include <cerrno>
#include <utility>

namespace tolvane {
namespace {

std::string_view undoCaption() {
    // TRANSLATORS: undoing the last file command (a button, the caption of its messages).
    return translateInContext("commande", "Annuler");
}

std::string pathOf(const EntryPath& place) {
    return pathInFolder(place.folder, place.name);
}

// Why the step cannot be undone now, or nothing when it can.
std::optional<std::string> stepProblem(const ShellState& state, FileCommandKind kind,
                                       const FileCommandStep& step) {
    if (examineEntry(pathOf(step.after)).identity != step.identity) {
        return translateFormat("« %1$s » n'est plus là où la commande l'a laissé : rien n'a été "
                               "annulé.",
                               displayName(step.after.name));
    }
    switch (kind) {
    case FileCommandKind::Move:
    case FileCommandKind::Rename:
    case FileCommandKind::Trash:
        if (examineEntry(pathOf(step.before)).kind != EntryKind::Missing || errno != ENOENT) {
            return translateFormat("« %1$s » existe de nouveau dans « %2$s » : rien n'a été "
                                   "annulé.",
                                   displayName(step.before.name), displayName(step.before.folder));
        }
        if (kind == FileCommandKind::Trash && state.trash == nullptr) {
            return std::string(translate("Aucune corbeille n'est disponible."));
        }
        break;
    case FileCommandKind::Copy:
        if (state.trash == nullptr) {
            return std::string(translate("Aucune corbeille n'est disponible."));
        }
        break;
    case FileCommandKind::NewFolder:
        if (!folderIsEmpty(pathOf(step.after))) {
            return translateFormat("Le dossier « %1$s » n'est plus vide : il reste en place et "
                                   "rien n'a été annulé.",
                                   displayName(step.after.name));
        }
        break;
    }
    return std::nullopt;
}

// Puts the entry of a step back; false, errno telling why, when it stays.
bool undoStep(Shell shell, FileCommandKind kind, const FileCommandStep& step) {
    ShellState& state = shell.state;
    const std::string after = pathOf(step.after);
    const std::string before = pathOf(step.before);
    switch (kind) {
    case FileCommandKind::Move:
    case FileCommandKind::Rename:
    case FileCommandKind::Trash: {
        const bool back = kind == FileCommandKind::Trash ? state.trash->restore(after, before)
                                                         : moveEntry(after, before);
        if (!back) {
            return false;
        }
        carryComments(state, step.after, step.before, step.isFolder, std::nullopt);
        if (state.upkeep != nullptr) {
            state.upkeep->moved(after, before);
        }
        if (state.shownMap == step.after) {
            state.shownMap = step.before;
        }
        return true;
    }
    case FileCommandKind::Copy: {
        const TrashResult trashed = state.trash->moveToTrash(after);
        if (trashed.outcome != TrashOutcome::Moved) {
            errno = trashed.outcome == TrashOutcome::Missing ? ENOENT : EPERM;
            return false;
        }
        keepCommentsInTrash(state, step.after, trashed.trashedPath, step.isFolder, std::nullopt);
        if (state.upkeep != nullptr) {
            state.upkeep->removed(after);
        }
        return true;
    }
    case FileCommandKind::NewFolder:
        return removeEmptyFolder(after);
    }
    return false;
}

// Whether the pane shows one of the folders the command changed.
bool paneTouched(const FolderPane& pane, const FileCommand& command) {
    for (const FileCommandStep& step : command.steps) {
        if (pane.folder == step.before.folder || pane.folder == step.after.folder) {
            return true;
        }
    }
    return false;
}

} // namespace

FileCommandStep commandStep(const EntryPath& before, const EntryPath& after, bool isFolder) {
    return FileCommandStep{before, after, isFolder, examineEntry(pathOf(after)).identity};
}

void recordCommand(Shell shell, FileCommand command) {
    shell.window.showNotice(command.notice, true);
    shell.state.lastCommand = std::move(command);
}

void tellDone(Shell shell, const std::string& notice) {
    shell.state.lastCommand.reset();
    shell.window.showNotice(notice, false);
}

void undoLastCommand(Shell shell) {
    ShellState& state = shell.state;
    if (!state.lastCommand) {
        shell.window.showNotice(translate("Rien à annuler"), false);
        return;
    }
    const FileCommand command = *state.lastCommand;
    for (const FileCommandStep& step : command.steps) {
        if (const std::optional<std::string> problem = stepProblem(state, command.kind, step)) {
            shell.window.messageBox(MainWindowToken, *problem, undoCaption(),
                                    MessageBoxKind::OkWarning);
            return;
        }
    }
    state.lastCommand.reset();
    keepEditedComment(shell);
    for (auto step = command.steps.rbegin(); step != command.steps.rend(); ++step) {
        if (!undoStep(shell, command.kind, *step)) {
            reportFailure(shell.window, undoCaption(),
                          translateFormat("Impossible d'annuler pour « %1$s ».",
                                          displayName(step->after.name)),
                          errorReason(errno));
        }
    }
    const PaneNumber current = state.current;
    for (FolderPane* pane : {&state.lowerPane, &state.upperPane}) {
        if (paneTouched(*pane, command)) {
            enterFolder(shell, *pane, pane->folder);
        }
    }
    for (const FileCommandStep& step : command.steps) {
        if (step.before.folder == state.upperPane.folder &&
            command.kind != FileCommandKind::NewFolder && command.kind != FileCommandKind::Copy) {
            revealEntryNamed(shell, step.before.name);
            break;
        }
    }
    state.current = current;
    shell.window.showNotice(translateFormat("Annulé : %1$s", command.notice), false);
}

} // namespace tolvane
