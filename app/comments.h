#pragma once

#include "app/shell_state.h"

#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

// A map's comment lives in the settings file, in the section named by the full path of the
// folder that holds the map, under the map's name; both are matched byte for byte, as file
// names are. Its stored form is one line: every CR LF of the comment box becomes "||" (and
// comes back as a line break when shown); the settings file escapes whatever else a line
// cannot hold.

// The stored form of a comment box text: its first 1023 bytes, CR LF pairs as "||".
std::string storedComment(std::string boxText);

// The comment box's text in its stored form.
std::string commentBoxForStorage(WindowSystem& window);

// The map's stored comment as the comment box shows it: the value under mapName in the
// section folder of the settings file (both matched byte for byte), "||" turned back into line
// breaks; empty when none.
std::string loadMapComment(const std::string& settingsPath, const std::string& folder,
                           const char* mapName);

// Whether the stored comment of name in the section folder of the settings file (both matched
// byte for byte), upper-cased in its stored form ("||" for line breaks), holds upperText.
bool commentContains(const std::string& settingsPath, const std::string& folder,
                     const std::string& name, std::string_view upperText);

// The comment box's text in its stored form when the box belongs to the entry at place (it is
// the map the window shows) and is not empty; nothing otherwise.
std::optional<std::string> commentBoxOf(Shell shell, const EntryPath& place);

// Stores the comment box for the entry selected in the upper pane (whichever pane is current),
// or removes its comment when the box is empty; nothing is written without a selection. A
// failure is reported. The upper pane's list view then takes the focus.
void saveComment(Shell shell);

// Removes the stored comment of the entry at place. False, errno telling why, when the
// settings file cannot be written.
bool removeComment(const ShellState& state, const EntryPath& place);

// After an entry has moved from `from` to `to` (a rename or a move): its comment goes with it,
// replaced by `replacement` when one is given; for a folder, so do the comments of everything
// beneath it. One atomic write of the settings file; false, errno telling why, when it
// cannot be written (the file is then as it was).
bool carryComments(const ShellState& state, const EntryPath& from, const EntryPath& to,
                   bool isFolder, const std::optional<std::string>& replacement);

} // namespace tolvane
