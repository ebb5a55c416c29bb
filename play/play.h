#pragma once

#include "play/game.h"
#include "play/map_place.h"
#include "play/pe_version.h"

#include <optional>
#include <string>
#include <vector>

namespace tolvane {

// Testing a map: the game started straight into it, through Wine, on its own (Tolvane keeps
// running and may end before it).
//
// The command is the launcher of the settings (else "wine" as found on PATH), the game's
// program, "-launch" for the current game, "-loadfile" and the map's path for the game, then
// the extra arguments of the settings; it runs in the game's folder with WINEPREFIX set to the
// prefix the game was found in (WINEPREFIX, else "~/.wine"). Every piece is one argument as it
// is: nothing goes through a shell.

// Why the game cannot be started on a map.
enum class PlayFailure {
    None,
    MapUnreadable,    // subject: the map
    NoWine,           // no "wine" on PATH (and no launcher set)
    LauncherNotFound, // subject: the launcher's program
    NoPrefix,         // subject: the prefix looked for (empty when not even HOME is set)
    NoInstallPath,    // subject: the prefix, whose user.reg names no install folder
    NoExecutable,     // subject: the install folder, which holds none of the game's programs
    DownloadLeaves,   // subject: "Maps/Download", a link out of the game's Maps folder
    NoFreeName,       // subject: the folder the map was to be copied into, full of its names
    CopyFailed,       // subject: the folder the map was to be copied into
    StartFailed,      // subject: the program that could not be started
};

struct PlayError {
    PlayFailure failure = PlayFailure::None;
    std::string subject;
    int error = 0; // errno, for MapUnreadable, CopyFailed and StartFailed
};

// What the user reads: the cause, and what can be set to get past it, in the language in use.
std::string playErrorMessage(const PlayError& error);

// The game to start and the map's place for it, worked out before anything is copied.
struct PlayPlan {
    GameInstall game;
    MapPlace place;
    GameSettings settings;
    std::string program; // the full path of the launcher's program, or of wine
};

// The game as found from the Wine prefix in use (WINEPREFIX, else "~/.wine"): its prefix, install
// folder and program. error says why when it cannot be found; game keeps what was found so far.
bool findGameInstall(GameInstall& game, PlayError& error);

// The version the game's program at executable states of itself: the product version of its
// version resource (readProgramVersionFile). Read once for each path, size and modification
// time, then kept for the run; nothing when the file states none or cannot be read.
std::optional<VersionNumber> gameProgramVersion(const std::string& executable);

// The version of the game found from the Wine prefix in use (findGameInstall), as its program
// states it (gameProgramVersion); nothing when there is no game or its version cannot be read.
std::optional<VersionNumber> installedGameVersion();

// The full path of the program that runs the game: the launcher's first item, else "wine" from
// PATH. error says why when there is none.
bool findGameRunner(const GameSettings& settings, std::string& program, PlayError& error);

// Works out how the game is to be started on the map at mapPath (a map file, or a folder map
// that the caller found to be one), with the settings; copies nothing and starts nothing. error
// says why when it cannot be.
bool preparePlay(const std::string& mapPath, const GameSettings& settings, PlayPlan& plan,
                 PlayError& error);

// The command as it runs: its arguments (the program's full path first) and the environment
// variables it sets ("NAME=value").
struct PlayCommand {
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    std::string workingFolder;
};
PlayCommand playCommand(const PlayPlan& plan);

// Copies the map where the plan says and starts the game, detached. When the game cannot be
// started the copy made for it is removed. False, error saying why, when either fails.
bool startPlay(const std::string& mapPath, PlayPlan& plan, PlayError& error);

// preparePlay, then startPlay.
bool playMap(const std::string& mapPath, const GameSettings& settings, PlayError& error);

} // namespace tolvane
