#pragma once

#include "shell/shell_state.h"

#include <vector>

namespace tolvane {

// Entries dragged from the upper pane into the lower pane's folder.

enum class Transfer {
    Move, // the entries leave the upper pane's folder
    Copy, // a copy of each goes there, under a free name ("m (2).w3x") when its own is taken
};

// The upper pane's entries a drag takes: every selected one but "..", in the list's order.
std::vector<int> draggedEntries(Shell shell);

// Moves or copies the upper pane's dragged entries (files, folders with everything in them,
// links as links) into the lower pane's folder, never over an entry there. A moved map's
// comment goes with it, and a copy gets one of its own (the comment box's text for the map the
// window shows, when the box is not empty); a folder's comments beneath it follow too. The
// catalogue follows. Moved entries leave the upper pane. A folder is never moved into itself
// or beneath itself. One message says which entries could not go, and why; the others go, in
// one command that the notice tells of and "Annuler" undoes.
void transferToLowerPane(Shell shell, Transfer transfer);

} // namespace tolvane
