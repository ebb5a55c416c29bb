#pragma once

namespace CLI {
class App;
} // namespace CLI

namespace tolvane::cli {

// Exit codes of tolvane-cli, one per kind of failure.
enum ExitCode : int {
    ExitSuccess = 0,
    ExitNoMatch = 1,        // a search found no map
    ExitUsage = 2,          // the command line is wrong
    ExitNotAnArchive = 3,   // the file is missing, unreadable or holds no archive
    ExitMemberNotFound = 4, // the archive has no such member (or no "(listfile)")
    ExitReadFailed = 5,     // the member is there but cannot be read whole
};

// What the commands hand back to main once the command line has run.
struct CliContext {
    int exitCode = ExitSuccess;
};

// Each command file registers its subcommands on the application; a subcommand's callback
// prints its output and leaves the exit code in the context.
void registerArchiveCommands(CLI::App& app, CliContext& context);

} // namespace tolvane::cli
