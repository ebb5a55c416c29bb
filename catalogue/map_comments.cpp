#include "catalogue/map_comments.h"

#include "mapinfo/replace_all.h"
#include "platform/path_steps.h"
#include "platform/profile.h"
#include "platform/utf8.h"

namespace tolvane {

std::string storedComment(std::string comment) {
    std::string stored = cutToCapacity(std::move(comment), CommentCapacity);
    replaceAll(stored, "\r\n", "||", 2);
    return stored;
}

std::string shownComment(std::string stored) {
    stored = cutToCapacity(std::move(stored), CommentCapacity);
    replaceAll(stored, "||", "\r\n", 2);
    return stored;
}

std::string readMapComment(const std::string& settingsPath, const std::string& folder,
                           const std::string& mapName) {
    return shownComment(
        getProfileString(folder, mapName, "", CommentCapacity, settingsPath, NameMatch::Exact));
}

MapComments::MapComments(const std::string& settingsPath) {
    ProfileEdit settings;
    if (settingsPath.empty() || !settings.load(settingsPath)) {
        return;
    }
    // The sections that name folders hold their maps' comments; the first of a repeated key
    // counts, as in a lookup.
    settings.forEachValue(
        [this](const std::string& section, const std::string& key, std::string value) {
            byFolder_[section].emplace(key, std::move(value));
        });
}

std::string MapComments::of(const std::string& path) const {
    // Asked for every map of an index run, most often of a file without comments.
    if (byFolder_.empty()) {
        return {};
    }
    const auto folder = byFolder_.find(parentFolderOf(path));
    if (folder == byFolder_.end()) {
        return {};
    }
    const auto comment = folder->second.find(lastPathStep(path));
    return comment == folder->second.end() ? std::string() : shownComment(comment->second);
}

} // namespace tolvane
