// play: the game started on a map through Wine, as "Tester la carte" starts it from the window.

#include "cli/command_line.h"
#include "platform/i18n.h"
#include "platform/visible_text.h"
#include "play/play.h"
#include "presentation/summary_texts.h"

#include <ostream>

namespace tolvane::cli {

int run(const PlayOptions& options, std::ostream& out, std::ostream& err) {
    Report report(err);
    if (!isMapFileOrFolder(options.map, report)) {
        return report.exitCode();
    }
    // Nothing that is no readable map goes into the game's folder.
    const MapFileCondition condition = inspectMapFile(options.map.c_str());
    if (!condition.readable()) {
        report.fail(condition.state == MapFileState::Cut ? ExitReadFailed : ExitNotAnArchive,
                    visibleText(unplayableReason(options.map, condition)));
        return report.exitCode();
    }
    PlayPlan plan;
    PlayError error;
    if (!preparePlay(options.map, loadGameSettings(options.settingsFile), plan, error)) {
        report.fail(ExitGameNotStarted, options.map + ": " + playErrorMessage(error));
        return report.exitCode();
    }
    if (options.dryRun) {
        const PlayCommand command = playCommand(plan);
        for (const std::string& variable : command.environment) {
            out << visibleText(variable) << '\n';
        }
        for (const std::string& argument : command.arguments) {
            out << visibleText(argument) << '\n';
        }
        return report.exitCode();
    }
    if (!startPlay(options.map, plan, error)) {
        report.fail(ExitGameNotStarted, options.map + ": " + playErrorMessage(error));
    }
    return report.exitCode();
}

void addPlayCommands(CommandLine& line) {
    // CLI11 keeps references to these fields and writes them while parsing, after this function
    // has returned, so the options cannot be a local object.
    auto play = std::make_shared<PlayOptions>();
    CLI::App* command = addCommand(
        line, "play",
        translate("Lancer le jeu sur une carte par Wine, comme « Tester la carte » dans la "
                  "fenêtre ; une carte hors du dossier Maps du jeu est d'abord copiée dans "
                  "Maps/Download"),
        play);
    command->add_option("MAP", play->map, translate("Fichier de la carte"))->required();
    command->add_flag("--dry-run", play->dryRun,
                      translate("Écrire l'environnement que le jeu reçoit et sa commande, un "
                                "argument par ligne ; ne rien lancer ni copier"));
    addSettingsOption(line, command, play->settingsFile);
}

} // namespace tolvane::cli
