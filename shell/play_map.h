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

// What to ask before the game starts on the map at path: when the game found in the Wine prefix
// states its version and it is older than the least version the map needs, whether to start it
// all the same (notPlayableQuestion); empty otherwise, and when no game or no version is known.
std::string playQuestion(const std::string& path);

// Starts the game on the map the upper pane has selected (the one whose summary the window
// shows), once the user said yes to playQuestion's question when there is one; a failure is told
// in a message box of the main window, a start on the facts line ("Le jeu démarre sur « NAME »…",
// until the next summary). Nothing happens while no map is selected.
void playSelectedMap(Shell shell);

} // namespace tolvane
