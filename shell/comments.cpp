#include "shell/comments.h"

#include "platform/error_reason.h"
#include "platform/i18n.h"
#include "platform/path_steps.h"
#include "platform/profile.h"
#include "platform/utf8.h"
#include "presentation/display_name.h"
#include "shell/catalogue_upkeep.h"
#include "shell/folder_pane.h"
#include "shell/messages.h"

#include <cerrno>
#include <utility>
#include <vector>

namespace tolvane {

namespace {

// Whether the section names the folder at path or a folder beneath it.
bool isAtOrBeneath(const std::string& section, const std::string& path) {
    return section == path || isBeneathFolder(section, path);
}

// The new section name of a folder's section, or of a section beneath it, once the folder at
// oldPath has become newPath.
std::optional<std::string> movedSection(const std::string& section, const std::string& oldPath,
                                        const std::string& newPath) {
    if (!isAtOrBeneath(section, oldPath)) {
        return std::nullopt;
    }
    return newPath + section.substr(oldPath.size());
}

} // namespace

std::string commentBoxForStorage(WindowSystem& window) {
    return storedComment(window.controlText(IdCommentBox));
}

std::optional<std::string> commentBoxOf(Shell shell, const EntryPath& place) {
    if (shell.state.shownMap != place) {
        return std::nullopt;
    }
    std::string comment = commentBoxForStorage(shell.window);
    return comment.empty() ? std::nullopt : std::optional<std::string>(std::move(comment));
}

namespace {

// Stores comment (in stored form) for the entry at place, or removes it when empty. Says why
// when the settings file cannot be written.
bool writeComment(Shell shell, const EntryPath& place, const std::string& comment) {
    if (writeProfileString(place.folder, place.name,
                           comment.empty() ? std::nullopt
                                           : std::optional<std::string_view>(comment),
                           shell.state.settingsPath, NameMatch::Exact)) {
        if (shell.state.upkeep != nullptr) {
            shell.state.upkeep->commented(pathInFolder(place.folder, place.name), comment);
        }
        return true;
    }
    reportFailure(shell.window, translate("Commentaire"),
                  translateFormat("Le commentaire de « %1$s » n'a pas pu être enregistré dans « "
                                  "%2$s ».",
                                  displayName(place.name), displayName(shell.state.settingsPath)),
                  errorReason(errno));
    return false;
}

} // namespace

void saveComment(Shell shell) {
    const std::string comment = commentBoxForStorage(shell.window);
    const FolderPane& upper = shell.state.upperPane;
    if (const FolderEntry* entry = entryAt(upper, shell.window.listSelectedItem(IdUpperList))) {
        const EntryPath place{upper.folder, entry->name};
        if (writeComment(shell, place, comment) && shell.state.shownMap == place) {
            shell.state.shownComment = comment;
        }
    }
    shell.window.setFocus(IdUpperList);
}

void keepEditedComment(Shell shell) {
    ShellState& state = shell.state;
    if (!state.shownMap) {
        return;
    }
    std::string comment = commentBoxForStorage(shell.window);
    if (comment != state.shownComment) {
        // Taken as saved even when the write fails: the failure has been said once.
        state.shownComment = comment;
        writeComment(shell, *state.shownMap, comment);
    }
}

bool removeComments(const ShellState& state, const EntryPath& place, bool isFolder) {
    if (!isFolder) {
        return writeProfileString(place.folder, place.name, std::nullopt, state.settingsPath,
                                  NameMatch::Exact);
    }
    ProfileEdit settings;
    if (!settings.load(state.settingsPath)) {
        return false;
    }
    settings.setValue(place.folder, place.name, std::nullopt, NameMatch::Exact);
    const std::string path = pathInFolder(place.folder, place.name);
    settings.removeSections(
        [&](const std::string& section) { return isAtOrBeneath(section, path); });
    return settings.save();
}

bool carryComments(const ShellState& state, const EntryPath& from, const EntryPath& to,
                   bool isFolder, const std::optional<std::string>& replacement) {
    ProfileEdit settings;
    if (!settings.load(state.settingsPath)) {
        return false;
    }
    std::optional<std::string> comment =
        replacement ? replacement : settings.value(from.folder, from.name, NameMatch::Exact);
    settings.setValue(from.folder, from.name, std::nullopt, NameMatch::Exact);
    if (comment && !comment->empty()) {
        settings.setValue(to.folder, to.name, *comment, NameMatch::Exact);
    }
    if (isFolder) {
        const std::string oldPath = pathInFolder(from.folder, from.name);
        const std::string newPath = pathInFolder(to.folder, to.name);
        settings.renameSections(
            [&](const std::string& section) { return movedSection(section, oldPath, newPath); });
    }
    return settings.save();
}

bool copyComments(const ShellState& state, const EntryPath& from, const EntryPath& to,
                  bool isFolder, const std::optional<std::string>& replacement) {
    ProfileEdit settings;
    if (!settings.load(state.settingsPath)) {
        return false;
    }
    const std::optional<std::string> comment =
        replacement ? replacement : settings.value(from.folder, from.name, NameMatch::Exact);
    if (comment && !comment->empty()) {
        settings.setValue(to.folder, to.name, *comment, NameMatch::Exact);
    }
    if (isFolder) {
        const std::string oldPath = pathInFolder(from.folder, from.name);
        const std::string newPath = pathInFolder(to.folder, to.name);
        std::vector<std::pair<std::string, std::pair<std::string, std::string>>> copies;
        settings.forEachValue([&](const std::string& section, const std::string& key,
                                  std::string value) {
            if (const std::optional<std::string> moved = movedSection(section, oldPath, newPath)) {
                copies.push_back({*moved, {key, std::move(value)}});
            }
        });
        for (const auto& [section, value] : copies) {
            settings.setValue(section, value.first, value.second, NameMatch::Exact);
        }
    }
    return settings.save();
}

bool keepCommentsInTrash(const ShellState& state, const EntryPath& place,
                         const std::string& trashedPath, bool isFolder,
                         const std::optional<std::string>& replacement) {
    if (trashedPath.empty()) {
        return removeComments(state, place, isFolder);
    }
    return carryComments(state, place,
                         EntryPath{parentFolderOf(trashedPath), lastPathStep(trashedPath)},
                         isFolder, replacement);
}

} // namespace tolvane
