#pragma once

#include <string>
#include <vector>

namespace tolvane {

// A program started on its own (through GLib's g_spawn_async): in a session of its own, with no
// terminal, its standard streams on /dev/null, none of the caller's other open files and none of
// its blocked or ignored signals, reaped by the system rather than by the caller. It keeps
// running when the caller ends. Each argument reaches the program as it is, never parsed by a
// shell. A program file that the system cannot run (not a binary, no "#!" line) is run as a
// script of /bin/sh, as GLib does; the programs started here are the user's own launcher or
// Wine.

// The full path of the program that name runs: name itself when it holds a "/", else the first
// executable regular file of that name in the folders of PATH. Empty when there is none.
std::string findProgram(const std::string& name);

// Starts arguments[0] (a path) with the arguments, in workingFolder, with the caller's
// environment in which each "NAME=value" of environment replaces or adds NAME. Returns once the
// program runs; false, errno telling why, when it could not be started (the program cannot be
// run, workingFolder cannot be entered, no process can be made, no arguments or a change that
// is no "NAME=value": EINVAL).
bool startDetached(const std::vector<std::string>& arguments,
                   const std::vector<std::string>& environment, const std::string& workingFolder);

} // namespace tolvane
