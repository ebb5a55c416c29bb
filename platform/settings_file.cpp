#include "platform/settings_file.h"

#include "platform/ascii_case.h"
#include "platform/filesystem.h"
#include "platform/profile.h"
#include "platform/user_folders.h"

#include <filesystem>
#include <mutex>
#include <set>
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

// Writes what the import takes of the launch folder's settings to `target`. False when they
// cannot be read or written.
bool importLaunchSettings(const std::string& launchFile, const std::string& target) {
    std::string content;
    return readWholeFile(launchFile, content) == FileRead::Ok &&
           writeFileAtomically(target, importedSettings(content));
}

// The launch folders' files that chooseSettingsFile took in place of the user's.
class StandIns {
  public:
    void note(const std::string& path, bool standIn) {
        const std::lock_guard lock(mutex_);
        if (standIn) {
            paths_.insert(path);
        } else {
            paths_.erase(path);
        }
    }
    bool holds(const std::string& path) const {
        const std::lock_guard lock(mutex_);
        return paths_.contains(path);
    }

  private:
    mutable std::mutex mutex_;
    std::set<std::string> paths_;
};

StandIns& standIns() {
    static StandIns files;
    return files;
}

// The launch folder's file, taken in place of the user's.
std::string standIn(const std::string& launchFile) {
    if (!launchFile.empty()) {
        standIns().note(launchFile, true);
    }
    return launchFile;
}

bool isStartFolder(const std::string& section, const std::string& key) {
    return equalIgnoringAsciiCase(section, SettingsSection) &&
           equalIgnoringAsciiCase(key, StartFolderKey);
}

// A comment's section is named by the full path of the map's folder.
bool isComment(const std::string& section) {
    return section.starts_with('/');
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
        std::string path =
            launchFolder.empty() ? fullPathOf(given) : resolvePath(launchFolder, given);
        standIns().note(path, false);
        return path;
    }
    const std::string launchFile = launchFolder.empty() ? std::string() : inFolder(launchFolder);
    const std::string userFile = userSettingsPath();
    if (userFile.empty()) {
        return standIn(launchFile);
    }
    std::error_code error;
    const fs::file_status status = fs::symlink_status(userFile, error);
    if (fs::exists(status) || (error && status.type() != fs::file_type::not_found)) {
        return userFile; // there already, or in a place that cannot be looked at
    }
    if (!makeSettingsFolder(fs::path(userFile).parent_path())) {
        return launchFile.empty() ? userFile : standIn(launchFile);
    }
    if (launchFile.empty() || examinePath(launchFile).kind != PathKind::File) {
        return userFile;
    }
    return importLaunchSettings(launchFile, userFile) ? userFile : standIn(launchFile);
}

std::string importedSettings(std::string_view content) {
    ProfileEdit settings;
    settings.loadText(content, {});
    settings.keepValues([](const std::string& section, const std::string& key) {
        return isComment(section) || isStartFolder(section, key);
    });
    return settings.text();
}

bool mayNamePrograms(const std::string& path) {
    return !standIns().holds(path);
}

} // namespace tolvane
