#pragma once

// The command line of tolvane-cli: every subcommand registered on one CLI11 application, its
// options filled by the parse, its run called with the streams the command line was given.

#include "cli/commands.h"
#include "cli/report.h"

#include <CLI/CLI.hpp>
#include <iosfwd>
#include <memory>
#include <string>

namespace tolvane::cli {

// What a registered subcommand needs from the command line it belongs to.
struct CommandLine {
    CLI::App& app;
    std::ostream& out;
    std::ostream& err;
    bool errIsTerminal = false; // err is a terminal, where a progress bar may be redrawn
    std::string launchFolder;   // the current directory the tool was started in
    int outDescriptor = -1;     // the descriptor out writes to, -1 when out is no file's
    int exitCode = ExitSuccess;
};

// Adds the subcommand name to the command line; once parsed, it runs with *options.
template <typename Options>
CLI::App* addCommand(CommandLine& line, const std::string& name, const std::string& description,
                     std::shared_ptr<Options> options) {
    CLI::App* command = line.app.add_subcommand(name, description);
    command->callback([&line, options] { line.exitCode = run(*options, line.out, line.err); });
    return command;
}

// Adds --settings FILE to a command that reads the maps' comments or the game's settings: once the
// command line is parsed, settingsFile holds the file to use, the one the window uses unless FILE
// names another (chooseSettingsFile, from the launch folder).
void addSettingsOption(CommandLine& line, CLI::App* command, std::string& settingsFile);

// Each command family registers its subcommands.
void addArchiveCommands(CommandLine& line);
void addMapCommands(CommandLine& line);
void addCatalogueCommands(CommandLine& line);
void addPlayCommands(CommandLine& line);

// Parses the arguments (argv[0] is the program) and runs the subcommand named; returns the
// exit code. Help and usage errors go to out and err as CLI11 writes them. outDescriptor is the
// descriptor out writes to (STDOUT_FILENO for the program), -1 when out is no file's.
int runCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                   bool errIsTerminal = false, int outDescriptor = -1);

} // namespace tolvane::cli
