#include "shell/play_map.h"

#include "platform/filesystem.h"
#include "platform/i18n.h"
#include "play/play.h"

namespace tolvane {

std::string playCaption() {
    return translate("Tester la carte");
}

std::string playMapFile(const std::string& path, const std::string& settingsPath) {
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
    }
}

} // namespace tolvane
