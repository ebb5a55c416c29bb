#pragma once

#include "shell/shell_state.h"

#include <string>

namespace tolvane {

// "Tester la carte": the game started on a map (play/play.h), with the game's settings of the
// settings file.

// The caption of the message boxes that tell why the game could not be started.
std::string playCaption();

// Starts the game on the map at path, detached. Empty when it started; otherwise why not, for
// the user. A file that is no readable map (unplayableReason) is refused before anything is
// copied or started.
std::string playMapFile(const std::string& path, const std::string& settingsPath);

// Starts the game on the map the upper pane has selected (the one whose summary the window
// shows); a failure is told in a message box of the main window, a start on the facts line
// ("Le jeu démarre sur « NAME »…", until the next summary). Nothing happens while no map is
// selected.
void playSelectedMap(Shell shell);

} // namespace tolvane
