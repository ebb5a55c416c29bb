#pragma once

#include "app/shell_state.h"

#include <string>
#include <string_view>

namespace tolvane {

// A map's comment lives in the settings file, in the section named by the full path of the
// folder that holds the map, under the map's name. Its stored form is one line: every CR LF of
// the comment box becomes "||" (and comes back as a line break when shown); the settings file
// escapes whatever else a line cannot hold.

// The stored form of a comment box text: its first 1023 bytes, CR LF pairs as "||".
std::string storedComment(std::string boxText);

// The comment box's text in its stored form.
std::string commentBoxForStorage(WindowSystem& window);

// The map's stored comment as the comment box shows it: the value under mapName in the
// section folder of the settings file, "||" turned back into line breaks; empty when none.
std::string loadMapComment(const std::string& settingsPath, const std::string& folder,
                           const char* mapName);

// Whether the stored comment of name in the section folder of the settings file, upper-cased
// in its stored form ("||" for line breaks), holds upperText.
bool commentContains(const std::string& settingsPath, const std::string& folder,
                     const std::string& name, std::string_view upperText);

// Stores the comment box for the entry selected in the upper pane (whichever pane is current),
// or removes its comment when the box is empty; nothing is written without a selection. The
// upper pane's list view then takes the focus.
void saveComment(Shell shell);

} // namespace tolvane
