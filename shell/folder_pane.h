#pragma once

#include "presentation/folder_listing.h"
#include "shell/shell_state.h"

#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

// Makes the pane of listView the current pane; answers which it was (NoPane for another
// control, which changes nothing).
PaneNumber setCurrentPane(ShellState& state, int listView);

// Lists folder (a full path as locateFolder gives it) into the pane of listView and makes it
// the current pane: every entry but "." (as the state's listing choices say), files only in
// the upper pane, sorted; a file named as a map that is empty, cut short or no archive is
// marked with its image and a tooltip saying so, any other file that is no map shows as a plain
// file; selects the
// folder the pane showed before when it is one of the entries (so after going up the folder
// one came from is selected), else the first entry; then adopts folder as the pane's folder,
// shows it on the path line and remembers it as the folder to start in. A folder that cannot
// be read lists as empty. The folder goes first among those visited last.
void listFolder(Shell shell, int listView, const std::string& folder);

// Lists target in the pane when it is a folder that can be entered; otherwise the pane's own
// folder again, or, when that has gone too, the nearest folder above it that still exists.
void enterFolder(Shell shell, FolderPane& pane, const std::string& target);

// Whether the pane's path still leads to the folder it listed.
bool paneFolderIsThere(const FolderPane& pane);

// For a command about to act in the pane's folder: true when the folder is still there.
// Otherwise nothing is touched: a message box (with caption) says so, the pane is listed again
// at the nearest folder that still exists, and the answer is false.
bool checkPaneFolder(Shell shell, FolderPane& pane, std::string_view caption);

// Remembers folder as the one to start in next time (it is stored at shutdown).
void rememberFolder(const std::string& folder);

// Selects and focuses item index of listView and scrolls it wholly into view; an index past
// the end selects nothing.
void revealEntry(WindowSystem& window, int listView, int index);

// Enters the folder selected in the current pane (nothing for a file or no selection); when it
// cannot be entered the pane's folder is listed again.
void openSelectedFolder(Shell shell);

// Enters the parent of the current pane's folder; at the root, the root is listed again.
void goToParentFolder(Shell shell);

// Removes entry index from the pane and selects the entry that took its place.
void removeEntryAt(Shell shell, FolderPane& pane, int index);

// Removes the pane's entries of those names (those it does not list are left) and selects the
// entry that took the place of the first, as removeEntryAt does.
void removeEntriesNamed(Shell shell, FolderPane& pane, const std::vector<std::string>& names);

// Lists the pane's folder again (enterFolder) with the entry that was selected still selected
// when it is still there (the refresh, F5).
void listAgainKeeping(Shell shell, FolderPane& pane);

// The index of the pane's entry with that name, or -1.
int indexOfEntry(const FolderPane& pane, const std::string& name);

// Selects the upper pane's entry with that name as revealEntry does; nothing when there is none.
void revealEntryNamed(Shell shell, const std::string& name);

// Whether the upper pane shows entry of folder (a full path) as a map: a file, or a folder map
// (isFolderMap), which still opens as a folder.
bool showsAsMap(const std::string& folder, const FolderEntry& entry);

// The entry of a pane at a list view index, or null when the index is not one of its entries.
const FolderEntry* entryAt(const FolderPane& pane, int index);
FolderEntry* entryAt(FolderPane& pane, int index);

// Lists the folder of the map file at path (a full path) in the upper pane and selects the map
// there, which shows its summary. False, with nothing changed, when the folder cannot be
// entered.
bool revealMapInUpperPane(Shell shell, const std::string& path);

} // namespace tolvane
