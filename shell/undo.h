#pragma once

#include "shell/shell_state.h"

#include <string>

namespace tolvane {

// The notice after each file command and its undo. A move, copy, rename, new folder or
// deletion to the trash, once done, is told in a short notice in the window and becomes the
// command that "Annuler" (Ctrl+Z) undoes; only the last one can be undone. An undo never
// replaces anything: when an entry's old place is taken again, or an entry is no longer where
// the command left it, it says so and changes nothing.

// One entry of a command, as it is at `after` now.
FileCommandStep commandStep(const EntryPath& before, const EntryPath& after, bool isFolder);

// Makes command the one to undo and shows its notice, with "Annuler".
void recordCommand(Shell shell, FileCommand command);

// Shows a notice of something that cannot be undone (an entry deleted for good); the command
// before it can no longer be undone either.
void tellDone(Shell shell, const std::string& notice);

// Undoes the last command: every entry moved back, renamed back, the copies sent to the trash,
// the new folder removed while it is still empty, the entries sent to the trash put back, each
// with its comments; the catalogue follows. The panes that show the places are listed again,
// the entries put back selected in the upper pane.
void undoLastCommand(Shell shell);

} // namespace tolvane
