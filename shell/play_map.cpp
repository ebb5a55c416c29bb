#include "shell/play_map.h"

#include "mapinfo/summary.h"
#include "platform/filesystem.h"
#include "platform/i18n.h"
#include "play/play.h"
#include "presentation/display_name.h"
#include "presentation/lobby_view.h"
#include "presentation/summary_texts.h"

#include <memory>

namespace tolvane {

std::string playCaption() {
    return translate("Tester la carte");
}

std::string playMapFile(const std::string& path, const std::string& settingsPath) {
    // Nothing that is no readable map goes into the game's folder.
    if (std::string refusal = unplayableReason(path, inspectMapFile(path.c_str()));
        !refusal.empty()) {
        return refusal;
    }
    PlayError error;
    if (playMap(path, loadGameSettings(settingsPath), error)) {
        return {};
    }
    return playErrorMessage(error);
}

std::string playQuestion(const std::string& path) {
    const std::optional<GameVersion> game = installedGame();
    if (!game) {
        return {};
    }
    const auto image = std::make_unique<MinimapImage>();
    const MapSummary summary = readMapSummary(path.c_str(), *image);
    const std::optional<LeastVersion> least =
        summary.lobby ? leastGameVersion(*summary.lobby) : std::nullopt;
    return cannotLoad(least, game) ? notPlayableQuestion(least->version, *game) : std::string();
}

void playSelectedMap(Shell shell) {
    const std::optional<EntryPath>& map = shell.state.shownMap;
    if (!map) {
        return;
    }
    const std::string path = pathInFolder(map->folder, map->name);
    if (const std::string question = playQuestion(path);
        !question.empty() &&
        shell.window.messageBox(MainWindowToken, question, playCaption(),
                                MessageBoxKind::YesNoQuestion) != MessageBoxAnswer::Yes) {
        return;
    }
    const std::string message = playMapFile(path, shell.state.settingsPath);
    if (!message.empty()) {
        shell.window.messageBox(MainWindowToken, message, playCaption(), MessageBoxKind::OkWarning);
        return;
    }
    // The game takes a while to show: the facts line says it is on its way.
    shell.window.setControlText(
        IdMapFacts, translateFormat("Le jeu démarre sur « %1$s »…", displayName(map->name)));
}

} // namespace tolvane
