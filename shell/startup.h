#pragma once

#include "presentation/start_folder.h"
#include "shell/shell_state.h"

#include <optional>
#include <span>
#include <string>

namespace tolvane {

// Where `tolvane PATH` opens the window.
struct StartTarget {
    std::string folder;  // the folder both panes start in; empty: the usual start folder
    std::string entry;   // the entry of that folder to select; empty: the listing's own choice
    std::string message; // why PATH could not be used, translated for the user; empty when it
                         // was
};

// The window's command line: `tolvane [--settings FILE] [PATH]`.
struct LaunchArguments {
    std::optional<std::string> path; // the map or folder to open, bytes as given
    std::string settingsFile;        // from --settings; empty: the user's own settings file
};

// What the window's command line asks for: the window, or an answer on the terminal instead.
struct LaunchRequest {
    std::optional<LaunchArguments> open; // the window to open; none: the program ends at once
    int exitCode = 0;                    // when it ends: 0 after the help or the version, 2 after
                                         // a usage error
    std::string out; // what it prints on standard output: the help or the version
    std::string err; // what it prints on standard error: the usage error, then how to get help
};

// Reads the window's arguments (without the program's name) as the command-line programs read
// theirs, in the language in use: -h or --help asks for the help, --version for the version, an
// unknown option or --settings without a file is a usage error. "--" ends the options; the first
// other argument is PATH, later ones are ignored.
LaunchRequest parseLaunchArguments(std::span<char* const> arguments);

// Works out where `tolvane PATH` opens: on PATH itself when it is a folder, else on its folder
// with PATH selected. PATH is taken relative to the current directory, "." and ".." steps
// folded. A PATH that does not exist, that this process may not read (a file it cannot read,
// a folder it cannot list and enter, or a file whose folder it cannot), or that is neither a
// folder nor a regular file (a FIFO, a device) gives no folder and a message saying why.
// Nothing is opened.
StartTarget chooseStartTarget(const std::string& path);

// Start-up before the main window exists: the settings file is chosen (chooseSettingsFile, with
// the current directory as the launch folder, which the state keeps), and the usual start
// folder is made current. When it cannot be entered the launch directory stays current.
// With a path from the command line (`tolvane PATH`) the start folder is chooseStartTarget's
// folder instead; when PATH cannot be used, or its folder cannot be entered, the start is as
// without it and the target returned carries the message. The command line plays no other
// part. Without a usable PATH, and unless the settings say otherwise (sessionResumes), the start
// returns where the user left the window: the upper pane's folder of that time is made current
// when it can be entered, and the state is marked to resume the rest (resumeSession).
StartTarget startUp(ShellState& state, const LaunchArguments& arguments = {});

// Once the main window has listed its panes: selects the target's entry in the upper pane
// (which shows its summary), and shows the target's message in a message box.
void showStartTarget(Shell shell, const StartTarget& target);

// Shutdown after the main window has ended: the current directory is stored as "Path", the
// folder to start in next time.
void shutDown(const ShellState& state);

} // namespace tolvane
