#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

// The game as Tolvane starts it: the program of the install folder that the Wine prefix's
// user.reg names, and the two settings of those who start it some other way.

// Where the game lies: the prefix it was found in and its program there.
struct GameInstall {
    std::string prefix;           // the Wine prefix, as given to Wine in WINEPREFIX
    std::string folder;           // the install folder (user.reg's "InstallPath" in the prefix)
    std::string executable;       // full path of the game's program inside folder
    bool needsLaunchFlag = false; // the current game, which opens its launcher without -launch
};

// The game's programs, in the order they are looked for in the install folder: the current
// game's (which needs -launch), then those of older versions. Paths are relative to the
// install folder; a step matches without regard to ASCII case, as the game's own file system
// does.
struct GameLayout {
    std::string_view executable;
    bool needsLaunchFlag;
};
inline constexpr GameLayout GameLayouts[] = {
    {"_retail_/x86_64/Warcraft III.exe", true},
    {"x86_64/Warcraft III.exe", false},
    {"Warcraft III.exe", false},
    {"Frozen Throne.exe", false},
    {"war3.exe", false},
};

// The entry under folder that relativePath names, each step matched without regard to ASCII
// case when no entry has its exact name: the path as it is on the disk, or, for a step that no
// entry matches, that step and the rest as given. Never empty when folder is not.
std::string findIgnoringCase(const std::string& folder, std::string_view relativePath);

// The program of the first layout found in folder (a regular file), or empty with
// needsLaunchFlag false when folder holds none. Only executable and needsLaunchFlag are set.
GameInstall findGameExecutable(const std::string& folder);

// The settings of those who start the game otherwise, kept in the settings file's "_Prefs_"
// section as numbered keys, one list item each: "GameLauncher1", "GameLauncher2"... and
// "GameArgument1", "GameArgument2"... Items are passed to the program as they are, never
// through a shell.
struct GameSettings {
    // The program that runs the game and its first arguments, in place of "wine" (a Wine build
    // of one's own, Proton, a launcher's own command); empty: "wine" from PATH.
    std::vector<std::string> launcher;
    // More arguments for the game, after its own (for example "-window").
    std::vector<std::string> arguments;
    bool operator==(const GameSettings&) const = default;
};

// The settings stored in the settings file at path; none when it holds none (or is missing),
// and none from a file that may not name programs (a launch folder's file used in place of
// the user's: mayNamePrograms).
GameSettings loadGameSettings(const std::string& settingsPath);

// Stores the settings, replacing the lists stored before. False, errno telling why, when the
// settings file cannot be written; it is then left as it was.
bool saveGameSettings(const std::string& settingsPath, const GameSettings& settings);

} // namespace tolvane
