#include "presentation/start_folder.h"

#include "platform/filesystem.h"
#include "platform/profile.h"
#include "platform/settings_file.h"
#include "play/install_path.h"

namespace tolvane {

std::string defaultStartFolder(const std::string& installFolder) {
    if (installFolder.empty()) {
        return {};
    }
    return installFolder + (installFolder.ends_with('/') ? "Maps" : "/Maps");
}

std::string startFolder(const std::string& settingsPath, const std::string& launchFolder) {
    std::string fallback = defaultStartFolder(installedGameFolder());
    if (fallback.empty()) {
        fallback = launchFolder;
    }
    return getProfileString(SettingsSection, StartFolderKey, fallback, PathCapacity, settingsPath);
}

} // namespace tolvane
