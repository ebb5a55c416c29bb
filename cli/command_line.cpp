#include "cli/command_line.h"

#include "cmdline/help_texts.h"
#include "platform/filesystem.h"
#include "platform/i18n.h"
#include "platform/settings_file.h"
#include "version.h"

#include <ostream>

namespace tolvane::cli {

void addSettingsOption(CommandLine& line, CLI::App* command, std::string& settingsFile) {
    command->add_option("--settings", settingsFile,
                        translate("Fichier de réglages qui contient les commentaires des "
                                  "cartes et les réglages du jeu (par défaut : celui de la "
                                  "fenêtre, $XDG_CONFIG_HOME/tolvane/Tolvane.ini)"));
    // Runs before the command's own callback, so run receives the resolved path. settingsFile is
    // held by reference and must outlive the parse.
    command->parse_complete_callback([&line, &settingsFile] {
        settingsFile = chooseSettingsFile(settingsFile, line.launchFolder);
    });
}

int runCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                   bool errIsTerminal, int outDescriptor) {
    CLI::App app{translate("tolvane-cli : regarder dans les fichiers de cartes Warcraft III"),
                 "tolvane-cli"};
    useTranslatedHelpTexts(app);
    app.set_version_flag("--version", std::string("tolvane-cli ") + tolvane::Version,
                         translate("Afficher la version du programme et quitter"));
    app.require_subcommand(0, 1);
    app.footer(translate(ExitCodesHelp));

    CommandLine line{app, out, err, errIsTerminal, currentDirectory(), outDescriptor};
    addArchiveCommands(line);
    addMapCommands(line);
    addCatalogueCommands(line);
    addPlayCommands(line);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return app.exit(error, out, err) == 0 ? ExitSuccess : ExitUsage;
    }
    if (app.get_subcommands().empty()) {
        // No command is a usage error like any other: the help says which there are.
        err << app.help();
        return ExitUsage;
    }
    Report report(err);
    report.raise(line.exitCode);
    if (!out.flush() && line.exitCode != ExitCannotWrite) {
        report.fail(ExitCannotWrite, translate("impossible d'écrire sur la sortie standard"));
    }
    return report.exitCode();
}

} // namespace tolvane::cli
