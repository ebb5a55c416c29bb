#pragma once

#include <string>

namespace tolvane {

// The folder to start in when the settings name none: the game's install folder followed by
// "/Maps", or empty when the game's install folder is unknown.
std::string defaultStartFolder(const std::string& installFolder);

// The usual start folder, where the window starts when no PATH is given and the collection
// the catalogue keeps when none is named: the "Path" stored in the settings file, else the
// game's install folder (from the Wine prefix) with "/Maps", else the launch folder.
std::string startFolder(const std::string& settingsPath, const std::string& launchFolder);

} // namespace tolvane
