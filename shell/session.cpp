#include "shell/session.h"

#include "platform/decimal.h"
#include "platform/filesystem.h"
#include "platform/profile.h"
#include "platform/settings_file.h"
#include "shell/folder_pane.h"

#include <algorithm>
#include <string_view>

namespace tolvane {
namespace {

constexpr std::string_view ResumeKey = "ResumeSession";
constexpr std::string_view EscapeQuitsKey = "EscapeQuits";
constexpr std::string_view UpperFolderKey = "UpperFolder";
constexpr std::string_view LowerFolderKey = "LowerFolder";
constexpr std::string_view UpperEntryKey = "UpperEntry";
constexpr std::string_view RecentFolderKey = "RecentFolder"; // followed by 1, 2...
constexpr std::string_view CatalogueOpenKey = "CatalogueOpen";
constexpr std::string_view CatalogueTextKey = "CatalogueFilter";
constexpr std::string_view CataloguePlayersKey = "CataloguePlayers";
constexpr std::string_view CatalogueTilesetKey = "CatalogueTileset";
constexpr std::string_view CatalogueTagKey = "CatalogueTag";
constexpr std::string_view CatalogueCopiesKey = "CatalogueCopiesOnly";
constexpr std::string_view CatalogueProblemsKey = "CatalogueProblemsOnly";
constexpr std::string_view CatalogueSortKey = "CatalogueSortColumn";
constexpr std::string_view CatalogueDescendingKey = "CatalogueSortDescending";

std::optional<std::string> valueOf(const ProfileEdit& file, std::string_view key) {
    return file.value(SettingsSection, key, NameMatch::IgnoreAsciiCase);
}

// A flag stored as 0 or 1; anything else is `otherwise`.
bool flagOf(const ProfileEdit& file, std::string_view key, bool otherwise) {
    const std::optional<std::string> value = valueOf(file, key);
    return value == "1" ? true : value == "0" ? false : otherwise;
}

std::optional<int> numberOf(const ProfileEdit& file, std::string_view key) {
    const std::optional<std::string> value = valueOf(file, key);
    return value ? parseInteger(*value) : std::nullopt;
}

void setValue(ProfileEdit& file, std::string_view key, std::optional<std::string_view> value) {
    file.setValue(SettingsSection, key, value, NameMatch::IgnoreAsciiCase);
}

// A text kept only when it has something: an empty one removes its key.
void setText(ProfileEdit& file, std::string_view key, const std::string& text) {
    setValue(file, key, text.empty() ? std::nullopt : std::optional<std::string_view>(text));
}

std::string recentKey(size_t index) {
    return std::string(RecentFolderKey) + std::to_string(index + 1);
}

std::optional<ProfileEdit> loaded(const std::string& settingsPath) {
    ProfileEdit file;
    if (settingsPath.empty() || !file.load(settingsPath)) {
        return std::nullopt;
    }
    return file;
}

} // namespace

bool sessionResumes(const std::string& settingsPath) {
    const std::optional<ProfileEdit> file = loaded(settingsPath);
    return !file || flagOf(*file, ResumeKey, true);
}

bool escapeQuitsIn(const std::string& settingsPath) {
    const std::optional<ProfileEdit> file = loaded(settingsPath);
    return !file || flagOf(*file, EscapeQuitsKey, true);
}

bool storeEscapeQuits(const std::string& settingsPath, bool quits) {
    return writeProfileString(SettingsSection, EscapeQuitsKey, quits ? "1" : "0", settingsPath);
}

void noteRecentFolder(ShellState& state, const std::string& folder) {
    std::vector<std::string>& recent = state.recentFolders;
    recent.erase(std::remove(recent.begin(), recent.end(), folder), recent.end());
    recent.insert(recent.begin(), folder);
    if (recent.size() > MostRecentFolders) {
        recent.resize(MostRecentFolders);
    }
}

std::vector<std::string> loadRecentFolders(const std::string& settingsPath) {
    std::vector<std::string> recent;
    const std::optional<ProfileEdit> file = loaded(settingsPath);
    for (size_t i = 0; file && i < MostRecentFolders; ++i) {
        std::optional<std::string> folder = valueOf(*file, recentKey(i));
        if (folder && !folder->empty() &&
            std::find(recent.begin(), recent.end(), *folder) == recent.end()) {
            recent.push_back(std::move(*folder));
        }
    }
    return recent;
}

std::optional<std::string> storedUpperFolder(const std::string& settingsPath) {
    const std::optional<ProfileEdit> file = loaded(settingsPath);
    std::optional<std::string> folder = file ? valueOf(*file, UpperFolderKey) : std::nullopt;
    return folder && !folder->empty() ? folder : std::nullopt;
}

void resumeSession(Shell shell) {
    const std::optional<ProfileEdit> file = loaded(shell.state.settingsPath);
    if (!file) {
        return;
    }
    const std::optional<std::string> lower = valueOf(*file, LowerFolderKey);
    FolderPane& lowerPane = shell.state.lowerPane;
    if (lower && !lower->empty() && *lower != lowerPane.folder) {
        if (const std::optional<FolderLocation> location = locateFolder(*lower)) {
            listFolder(shell, IdLowerList, location->path);
        }
    }
    const std::optional<std::string> entry = valueOf(*file, UpperEntryKey);
    const std::optional<std::string> upper = valueOf(*file, UpperFolderKey);
    if (entry && upper == shell.state.upperPane.folder) {
        revealEntryNamed(shell, *entry);
    }
    shell.window.setFocus(IdUpperList);
}

bool storeSession(Shell shell) {
    std::optional<ProfileEdit> file = loaded(shell.state.settingsPath);
    if (!file) {
        return false;
    }
    const FolderPane& upper = shell.state.upperPane;
    const FolderEntry* selected = entryAt(upper, shell.window.listSelectedItem(upper.listView));
    setText(*file, UpperFolderKey, upper.folder);
    setText(*file, LowerFolderKey, shell.state.lowerPane.folder);
    setText(*file, UpperEntryKey, selected != nullptr ? selected->name : std::string());
    const std::vector<std::string>& recent = shell.state.recentFolders;
    for (size_t i = 0; i < MostRecentFolders; ++i) {
        setText(*file, recentKey(i), i < recent.size() ? recent[i] : std::string());
    }
    return file->save();
}

CatalogueSession loadCatalogueSession(const std::string& settingsPath) {
    CatalogueSession session;
    const std::optional<ProfileEdit> file = loaded(settingsPath);
    if (!file) {
        return session;
    }
    session.open = flagOf(*file, CatalogueOpenKey, false);
    session.text = valueOf(*file, CatalogueTextKey).value_or("");
    session.players = valueOf(*file, CataloguePlayersKey).value_or("");
    session.tileset = valueOf(*file, CatalogueTilesetKey).value_or("");
    session.tag = valueOf(*file, CatalogueTagKey).value_or("");
    session.copiesOnly = flagOf(*file, CatalogueCopiesKey, false);
    session.problemsOnly = flagOf(*file, CatalogueProblemsKey, false);
    session.sortColumn = numberOf(*file, CatalogueSortKey).value_or(-1);
    session.descending = flagOf(*file, CatalogueDescendingKey, false);
    return session;
}

bool storeCatalogueSession(const std::string& settingsPath, const CatalogueSession& session) {
    std::optional<ProfileEdit> file = loaded(settingsPath);
    if (!file) {
        return false;
    }
    const auto flag = [&](std::string_view key, bool on) { setValue(*file, key, on ? "1" : "0"); };
    flag(CatalogueOpenKey, session.open);
    setText(*file, CatalogueTextKey, session.text);
    setText(*file, CataloguePlayersKey, session.players);
    setText(*file, CatalogueTilesetKey, session.tileset);
    setText(*file, CatalogueTagKey, session.tag);
    flag(CatalogueCopiesKey, session.copiesOnly);
    flag(CatalogueProblemsKey, session.problemsOnly);
    setValue(*file, CatalogueSortKey, std::to_string(session.sortColumn));
    flag(CatalogueDescendingKey, session.descending);
    return file->save();
}

} // namespace tolvane
