#include "play/game.h"

#include "platform/ascii_case.h"
#include "platform/filesystem.h"
#include "platform/profile.h"
#include "platform/settings_file.h"

#include <optional>
#include <string>

namespace tolvane {
namespace {

constexpr std::string_view LauncherKey = "GameLauncher";
constexpr std::string_view ArgumentKey = "GameArgument";

// The name of the entry of folder that is name itself or, failing that, matches it without
// regard to ASCII case; nothing when none does.
std::optional<std::string> entryNamed(const std::string& folder, std::string_view name) {
    const std::string exact = pathInFolder(folder, std::string(name));
    // Checked before the listing, so that with both "maps" and "Maps" present the name asked for
    // wins, whatever order the entries come in.
    if (examinePath(exact).kind != PathKind::Missing) {
        return std::string(name);
    }
    std::vector<FolderEntry> entries;
    if (!enumerateDirectory(folder, entries)) {
        return std::nullopt;
    }
    for (const FolderEntry& entry : entries) {
        if (equalIgnoringAsciiCase(entry.name, name)) {
            return entry.name;
        }
    }
    return std::nullopt;
}

std::string keyOf(std::string_view list, size_t number) {
    return std::string(list) + std::to_string(number);
}

std::vector<std::string> loadList(const ProfileEdit& profile, std::string_view list) {
    std::vector<std::string> items;
    while (std::optional<std::string> item = profile.value(
               SettingsSection, keyOf(list, items.size() + 1), NameMatch::IgnoreAsciiCase)) {
        items.push_back(std::move(*item));
    }
    return items;
}

void storeList(ProfileEdit& profile, std::string_view list, const std::vector<std::string>& items) {
    size_t number = 1;
    for (const std::string& item : items) {
        profile.setValue(SettingsSection, keyOf(list, number++), item, NameMatch::IgnoreAsciiCase);
    }
    // The items of a longer list stored before go.
    while (profile.value(SettingsSection, keyOf(list, number), NameMatch::IgnoreAsciiCase)) {
        profile.setValue(SettingsSection, keyOf(list, number++), std::nullopt,
                         NameMatch::IgnoreAsciiCase);
    }
}

} // namespace

std::string findIgnoringCase(const std::string& folder, std::string_view relativePath) {
    std::string path = folder;
    bool found = true;
    size_t start = 0;
    while (start < relativePath.size()) {
        size_t end = relativePath.find('/', start);
        if (end == std::string_view::npos) {
            end = relativePath.size();
        }
        const std::string_view step = relativePath.substr(start, end - start);
        start = end + 1;
        if (step.empty()) {
            continue;
        }
        std::optional<std::string> name;
        // After one step without a match, found stays false and the remaining steps are appended
        // without looking at the disk.
        if (found) {
            name = entryNamed(path, step);
            found = name.has_value();
        }
        path = pathInFolder(path, name ? *name : std::string(step));
    }
    return path;
}

GameInstall findGameExecutable(const std::string& folder) {
    GameInstall game;
    for (const GameLayout& layout : GameLayouts) {
        const std::string candidate = findIgnoringCase(folder, layout.executable);
        // A path comes back even when nothing matched, so its kind decides; a folder with the
        // program's name is passed over too.
        if (examinePath(candidate).kind == PathKind::File) {
            game.executable = candidate;
            game.needsLaunchFlag = layout.needsLaunchFlag;
            break;
        }
    }
    return game;
}

GameSettings loadGameSettings(const std::string& settingsPath) {
    ProfileEdit profile;
    if (!mayNamePrograms(settingsPath) || !profile.load(settingsPath)) {
        return {};
    }
    return GameSettings{loadList(profile, LauncherKey), loadList(profile, ArgumentKey)};
}

bool saveGameSettings(const std::string& settingsPath, const GameSettings& settings) {
    ProfileEdit profile;
    // A failed load returns before either list is touched, so save never runs on a profile that
    // was not read.
    if (!profile.load(settingsPath)) {
        return false;
    }
    storeList(profile, LauncherKey, settings.launcher);
    storeList(profile, ArgumentKey, settings.arguments);
    return profile.save();
}

} // namespace tolvane
