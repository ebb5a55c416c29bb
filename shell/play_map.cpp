#include "shell/play_map.h"

#include "platform/filesystem.h"
#include "platform/i18n.h"
#include "play/play.h"
#include "presentation/display_name.h"
#include "presentation/summary_texts.h"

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

void playSelectedMap(Shell shell) {
    const std::optional<EntryPath>& map = shell.state.shownMap;
    if (!map) {
        return;
    }
    const std::string message =
        playMapFile(pathInFolder(map->folder, map->name), shell.state.settingsPath);
    if (!message.empty()) {
        shell.window.messageBox(MainWindowToken, message, playCaption(), MessageBoxKind::OkWarning);
        return;
    }
    // The game takes a while to show: the facts line says it is on its way.
    shell.window.setControlText(
        IdMapFacts, translateFormat("Le jeu démarre sur « %1$s »…", displayName(map->name)));
}

} // namespace tolvane
