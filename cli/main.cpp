// tolvane-cli: look into Warcraft III map files from the command line.

#include "cli/catalogue_commands.h"
#include "cli/cli_context.h"
#include "cli/map_commands.h"
#include "platform/i18n.h"
#include "version.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    using namespace tolvane::cli;
    tolvane::startTranslations();
    CLI::App app{"tolvane-cli: look into Warcraft III map files", "tolvane-cli"};
    app.set_version_flag("--version", std::string("tolvane-cli ") + tolvane::Version);
    app.require_subcommand(0, 1);
    app.footer(ExitCodesHelp);

    CliContext context;
    registerArchiveCommands(app, context);
    registerMapCommands(app, context);
    registerCatalogueCommands(app, context);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return app.exit(error) == 0 ? ExitSuccess : ExitUsage;
    }
    if (app.get_subcommands().empty()) {
        std::cout << app.help();
    }
    return context.exitCode;
}
