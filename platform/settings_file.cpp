#include "platform/settings_file.h"

#include "platform/filesystem.h"
#include "platform/user_folders.h"

#include <filesystem>
#include <system_error>

namespace tolvane {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view ConfigFolderName = "tolvane";

std::string inFolder(const std::string& folder) {
    return (fs::path(folder) / SettingsFileName).string();
}

// Makes the folder of the user's settings file when it is missing (only the user may enter it,
// as configuration folders are made). False when there is no such folder and it cannot be made.
bool makeSettingsFolder(const fs::path& folder) {
    std::error_code error;
    if (fs::is_directory(folder, error)) {
        return true;
    }
    if (!fs::create_directories(folder, error)) {
        return false;
    }
    fs::permissions(folder, fs::perms::owner_all, error);
    return true;
}

// Copies the launch folder's settings to `target`. False when they cannot be read or written.
bool copyLaunchSettings(const std::string& launchFile, const std::string& target) {
    std::string content;
    return readWholeFile(launchFile, content) == FileRead::Ok &&
           writeFileAtomically(target, content);
}

} // namespace

std::string userSettingsPath() {
    const UserLocation config = userConfigFolder();
    if (config.path.empty()) {
        return {};
    }
    return (fs::path(config.path) / ConfigFolderName / SettingsFileName).string();
}

std::string chooseSettingsFile(const std::string& given, const std::string& launchFolder) {
    if (!given.empty()) {
        return launchFolder.empty() ? fullPathOf(given) : resolvePath(launchFolder, given);
    }
    const std::string launchFile = launchFolder.empty() ? std::string() : inFolder(launchFolder);
    const std::string userFile = userSettingsPath();
    if (userFile.empty()) {
        return launchFile;
    }
    std::error_code error;
    const fs::file_status status = fs::symlink_status(userFile, error);
    if (fs::exists(status) || (error && status.type() != fs::file_type::not_found)) {
        return userFile; // there already, or in a place that cannot be looked at
    }
    if (!makeSettingsFolder(fs::path(userFile).parent_path())) {
        return launchFile.empty() ? userFile : launchFile;
    }
    if (launchFile.empty() || examinePath(launchFile).kind != PathKind::File) {
        return userFile;
    }
    return copyLaunchSettings(launchFile, userFile) ? userFile : launchFile;
}

} // namespace tolvane
