#include "presentation/entry_search.h"

#include "platform/filesystem.h"
#include "platform/profile.h"

namespace tolvane {

bool entryMatches(const FolderEntry& entry, std::string_view upperText, SearchField field,
                  const std::string& folder, const std::string& settingsPath, LetterCase letters) {
    if (entry.isFolder) {
        return false;
    }
    if (field == SearchField::Comment) {
        return commentContains(settingsPath, folder, entry.name, upperText, letters);
    }
    return mapTextContains(pathInFolder(folder, entry.name).c_str(), upperText, field, letters);
}

bool commentContains(const std::string& settingsPath, const std::string& folder,
                     const std::string& name, std::string_view upperText, LetterCase letters) {
    return textHolds(
        upperText,
        getProfileString(folder, name, "", SearchBufferCapacity, settingsPath, NameMatch::Exact),
        letters);
}

} // namespace tolvane
