#pragma once

#include <string>
#include <string_view>

namespace tolvane {

// The settings file's name: the same in the user's configuration folder and, before it moved
// there, in the folder Tolvane was started from.
inline constexpr std::string_view SettingsFileName = "Tolvane.ini";

// The user's settings file: tolvane/Tolvane.ini in the user's configuration folder
// (userConfigFolder: $XDG_CONFIG_HOME, else ~/.config). Empty when that folder cannot be worked
// out.
std::string userSettingsPath();

// The settings file every program of Tolvane uses (the window, the command-line tool, the
// catalogue's comments), worked out once at start:
// - `given` (from `--settings FILE`) when not empty, taken relative to launchFolder;
// - else the user's settings file, whose folder is made when missing. When the file does not
//   exist yet and launchFolder holds a Tolvane.ini (where the settings used to live), that file
//   is copied there first, once; the old file is left as it was. When the user's folder cannot
//   be made or the copy fails, the launch folder's own file is used, so that nothing seems
//   lost.
std::string chooseSettingsFile(const std::string& given, const std::string& launchFolder);

} // namespace tolvane
