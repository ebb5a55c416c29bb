#pragma once

#include "app/shell_state.h"

#include <string>
#include <string_view>

namespace tolvane {

inline constexpr std::string_view SettingsFileName = "Tolvane.ini";
inline constexpr std::string_view PrefsSection = "_Prefs_";
inline constexpr std::string_view PathKey = "Path";

// The settings file of a launch folder: the folder, "/" unless it ends in one, "Tolvane.ini".
// Empty when the launch folder is unknown (empty).
std::string settingsFilePath(const std::string& launchFolder);

// The folder to start in when the settings name none: the game's install folder followed by
// "/Maps", or empty when the game's install folder is unknown.
std::string defaultStartFolder(const std::string& installFolder);

// Start-up before the main window exists: the settings file is placed in the current (launch)
// directory, and the start folder is made current: the stored "Path", else the game's install
// folder (from the Wine prefix) with "/Maps". When it cannot be entered the launch directory
// stays current. The command line plays no part.
void startUp(ShellState& state);

// Shutdown after the main window has ended: the current directory is stored as "Path", the
// folder to start in next time.
void shutDown(const ShellState& state);

} // namespace tolvane
