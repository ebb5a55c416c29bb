#pragma once

#include <string>

namespace CLI {
class App;
} // namespace CLI

namespace tolvane::cli {

// Exit codes of tolvane-cli, one meaning each. A command over several maps exits with the
// highest code that any of them gave.
enum ExitCode : int {
    ExitSuccess = 0,
    ExitNoMatch = 1,          // a search found no map
    ExitUsage = 2,            // the command line is wrong
    ExitNotAnArchive = 3,     // the file is missing, unreadable, not a regular file, or no archive
    ExitMemberNotFound = 4,   // the archive has no such member (or no "(listfile)")
    ExitReadFailed = 5,       // a member is there but cannot be read whole, or is damaged
    ExitCannotWrite = 6,      // the output file (or standard output) cannot be written
    ExitFolderUnreadable = 7, // the folder cannot be entered or listed
    ExitCatalogueFailed = 8,  // the catalogue cannot be opened, read or written
};

// The text of the exit codes for --help.
inline constexpr const char* ExitCodesHelp =
    "Exit codes: 0 done, 1 no map found (search, find), 2 usage, 3 not an archive (or the file "
    "cannot "
    "be opened, or is no regular file), 4 no such member, 5 a member is damaged (cannot be read "
    "whole or decoded), 6 the output cannot be written, 7 the folder cannot be read, 8 the "
    "catalogue cannot be used. Over "
    "several maps, the highest code that any map gave.";

// What the commands hand back to main once the command line has run.
struct CliContext {
    int exitCode = ExitSuccess;

    // Keeps the highest code reported.
    void report(int code) {
        if (code > exitCode) {
            exitCode = code;
        }
    }
};

// A message on standard error, after the tool's name.
void complain(const std::string& message);

// True when path names a regular file (links followed). Otherwise says so on standard error:
// a FIFO, a device or a folder is never opened, so that nothing waits on it.
bool isRegularFileOrComplain(const std::string& path);

// Each command file registers its subcommands on the application; a subcommand's callback
// prints its output and leaves the exit code in the context.
void registerArchiveCommands(CLI::App& app, CliContext& context);

} // namespace tolvane::cli
