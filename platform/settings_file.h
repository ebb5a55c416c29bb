#pragma once

#include <string>
#include <string_view>

namespace tolvane {

// The settings file's name: the same in the user's configuration folder and, before it moved
// there, in the folder Tolvane was started from.
inline constexpr std::string_view SettingsFileName = "Tolvane.ini";

// The section of the settings' own keys, and its key of the folder the panes start in.
inline constexpr std::string_view SettingsSection = "_Prefs_";
inline constexpr std::string_view StartFolderKey = "Path";

// The user's settings file: tolvane/Tolvane.ini in the user's configuration folder
// (userConfigFolder: $XDG_CONFIG_HOME, else ~/.config). Empty when that folder cannot be worked
// out.
std::string userSettingsPath();

// The settings file every program of Tolvane uses (the window, the command-line tool, the
// catalogue's comments), worked out once at start:
// - `given` (from `--settings FILE`) when not empty, taken relative to launchFolder;
// - else the user's settings file, whose folder is made when missing. When the file does not
//   exist yet and launchFolder holds a Tolvane.ini (where the settings used to live), what
//   importedSettings takes of that file is written there first, once; the old file is left as
//   it was. When the user's folder cannot be made or the import fails, the launch folder's own
//   file is used, so that no comment seems lost; it then names no program (mayNamePrograms).
std::string chooseSettingsFile(const std::string& given, const std::string& launchFolder);

// What the import of an old settings file takes of its content: the start folder
// (SettingsSection, StartFolderKey) and the maps' comments (the keys of the sections named by a
// full folder path), in the file's own form. Nothing else comes, neither the game's launcher
// and arguments nor any other setting, remark or line: a Tolvane.ini found in the folder a
// program starts from (one that came with a pack of maps, say) never sets what Tolvane runs.
std::string importedSettings(std::string_view content);

// Whether the settings file at path may name the program that runs the game: true for the
// user's settings file and one given to chooseSettingsFile, false for a launch folder's file
// that chooseSettingsFile took in place of the user's.
bool mayNamePrograms(const std::string& path);

} // namespace tolvane
