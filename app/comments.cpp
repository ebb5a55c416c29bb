#include "app/comments.h"

#include "app/folder_pane.h"
#include "mapinfo/replace_all.h"
#include "mapinfo/search.h"
#include "platform/profile.h"

namespace tolvane {

std::string cutUtf8ToCapacity(std::string text, size_t capacity) {
    const size_t limit = capacity == 0 ? 0 : capacity - 1;
    if (text.size() <= limit) {
        return text;
    }
    size_t cut = limit;
    // A continuation byte at the cut means a character would be split: cut before it.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    text.resize(cut);
    return text;
}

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
    std::string comment = cutUtf8ToCapacity(std::move(boxText), TextCapacity);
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
