#include "app/startup.h"

#include "platform/filesystem.h"
#include "platform/install_path.h"
#include "platform/profile.h"

namespace tolvane {

std::string settingsFilePath(const std::string& launchFolder) {
    if (launchFolder.empty()) {
        return {};
    }
    std::string path = launchFolder;
    if (!path.ends_with('/')) {
        path += '/';
    }
    return path.append(SettingsFileName);
}

std::string defaultStartFolder(const std::string& installFolder) {
    if (installFolder.empty()) {
        return {};
    }
    // Both "/g" and "/g/" give "/g/Maps", without a doubled slash.
    return installFolder + (installFolder.ends_with('/') ? "Maps" : "/Maps");
}

void startUp(ShellState& state) {
    state.settingsPath = settingsFilePath(currentDirectory());
    const std::string fallback = defaultStartFolder(gameInstallPath(winePrefix()));
    const std::string startFolder =
        getProfileString(PrefsSection, PathKey, fallback, PathCapacity, state.settingsPath);
    setCurrentDirectory(startFolder);
}

void shutDown(const ShellState& state) {
    const std::string folder = currentDirectory();
    // With no current directory to be had, the "Path" already stored is kept.
    if (!folder.empty()) {
        writeProfileString(PrefsSection, PathKey, folder, state.settingsPath);
    }
}

} // namespace tolvane
