#pragma once

#include "catalogue/map_comments.h"
#include "shell/shell_state.h"

#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

// A map's comment and its stored form are described in catalogue/map_comments.h, whose
// storedComment gives the form the comment box's text is saved in.

// The comment box's text in its stored form.
std::string commentBoxForStorage(WindowSystem& window);

// The comment box's text in its stored form when the box belongs to the entry at place (it is
// the map the window shows) and is not empty; nothing otherwise.
std::optional<std::string> commentBoxOf(Shell shell, const EntryPath& place);

// Stores the comment box for the entry selected in the upper pane (whichever pane is current),
// or removes its comment when the box is empty; nothing is written without a selection. A
// failure is reported. The upper pane's list view then takes the focus.
void saveComment(Shell shell);

// Saves the comment box for the map the window shows (shownMap) when the user has changed it
// since it was shown, as saveComment would (an emptied box removes the comment); nothing
// otherwise. Runs before the summary changes and before the window closes, so that a typed
// comment is never dropped. A failure is reported.
void keepEditedComment(Shell shell);

// Removes the stored comment of the entry at place, and for a folder the comments of
// everything beneath it. One atomic write of the settings file; false, errno telling why, when
// it cannot be written (the file is then as it was).
bool removeComments(const ShellState& state, const EntryPath& place, bool isFolder);

// After an entry has moved from `from` to `to` (a rename or a move): its comment goes with it,
// replaced by `replacement` when one is given; for a folder, so do the comments of everything
// beneath it. One atomic write of the settings file; false, errno telling why, when it
// cannot be written (the file is then as it was).
bool carryComments(const ShellState& state, const EntryPath& from, const EntryPath& to,
                   bool isFolder, const std::optional<std::string>& replacement);

// After the entry at `from` has been copied to `to`: the copy gets its comment (replacement when
// one is given), and for a folder every comment beneath it is given to the same place beneath
// the copy; the originals keep theirs. One atomic write; false, errno telling why, when it
// cannot be written.
bool copyComments(const ShellState& state, const EntryPath& from, const EntryPath& to,
                  bool isFolder, const std::optional<std::string>& replacement);

// After the entry at place has gone to the trash, where it lies at trashedPath: its comments
// are kept under that place, so that a restore brings them back (carryComments), until it is
// deleted for good. When the trash cannot say where it lies (trashedPath empty) they are
// removed. False, errno telling why, when the settings file cannot be written.
bool keepCommentsInTrash(const ShellState& state, const EntryPath& place,
                         const std::string& trashedPath, bool isFolder,
                         const std::optional<std::string>& replacement);

} // namespace tolvane
