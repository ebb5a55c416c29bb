#include "app/comments.h"

#include "app/folder_pane.h"
#include "mapinfo/replace_all.h"
#include "mapinfo/search.h"
#include "platform/profile.h"
#include "platform/utf8.h"

namespace tolvane {

std::string loadMapComment(const std::string& settingsPath, const std::string& folder,
                           const char* mapName) {
    std::string comment = getProfileString(folder, mapName, "", TextCapacity, settingsPath);
    replaceAll(comment, "||", "\r\n", 2);
    return comment;
}

bool commentContains(const std::string& settingsPath, const std::string& folder,
                     const std::string& name, std::string_view upperText) {
    return textHolds(upperText,
                     getProfileString(folder, name, "", SearchBufferCapacity, settingsPath));
}

std::string storedComment(std::string boxText) {
    std::string comment = cutToCapacity(std::move(boxText), TextCapacity);
    replaceAll(comment, "\r\n", "||", 2);
    return comment;
}

std::string commentBoxForStorage(WindowSystem& window) {
    return storedComment(window.controlText(IdCommentBox));
}

void saveComment(Shell shell) {
    const std::string comment = commentBoxForStorage(shell.window);
    const FolderPane& upper = shell.state.upperPane;
    if (const FolderEntry* entry = entryAt(upper, shell.window.listSelectedItem(IdUpperList))) {
        writeProfileString(upper.folder, entry->name,
                           comment.empty() ? std::nullopt
                                           : std::optional<std::string_view>(comment),
                           shell.state.settingsPath);
    }
    shell.window.setFocus(IdUpperList);
}

} // namespace tolvane
