#pragma once

#include "shell/folder_watch.h"
#include "shell/shell_state.h"

namespace tolvane {

// How the panes' folders are watched: entries made, removed and renamed in the folder itself,
// told a third of a second after the last change of a burst, at most two seconds after its
// first; a folder the system refuses to watch is listed again every five seconds.
FolderWatchOptions paneWatchOptions();

// Lists the pane's folder again where the pane stands, after its entries changed on disk:
// entries gone are taken out and new ones put in at their place in the order, while the others
// stay as they are, so that the selection and the scroll position stay (scrolled only as far as
// it takes to keep the selected entry in view; an entry renamed in the pane and left out of
// order is put back in order). When the selected entry went, the one that
// took its place is selected, as after a deletion. A folder no longer there gives way to the
// nearest one above it that still exists, listed as enterFolder does. Neither the current pane
// nor the focus changes.
void relistPane(Shell shell, FolderPane& pane);

} // namespace tolvane
