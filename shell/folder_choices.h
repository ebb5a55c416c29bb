#pragma once

#include "shell/shell_state.h"

#include <string>
#include <vector>

namespace tolvane {

// Ways to a folder other than walking the panes: a folder typed or pasted into a pane's path
// line (Ctrl+L, or a click on the line), and the "Aller à" menu of the collection's folders and
// of those visited last.

// The collection's folders as the catalogue at databasePath lists them; none when there is no
// catalogue, or it cannot be read.
std::vector<std::string> collectionFolders(const std::string& databasePath);

// Gives the window the folders "Aller à" offers, before the context menu is shown.
void offerFolderChoices(Shell shell);

// Lists the folder the user typed or chose in the pane of listView (0: the current pane), which
// becomes the current pane: a full path, "~" or "~/..." under the home folder, or a path relative
// to the pane's folder; "." and ".." steps and links resolved. A text that names no folder that can
// be entered changes nothing, and a message says why.
void chooseFolder(Shell shell, int listView, const std::string& typed);

} // namespace tolvane
