#include "presentation/entry_search.h"

#include "mapinfo/map_source.h"
#include "platform/filesystem.h"
#include "platform/profile.h"

namespace tolvane {

bool entryMatches(const FolderEntry& entry, std::string_view upperText, SearchField field,
                  const std::string& folder, const std::string& settingsPath, LetterCase letters) {
    const std::string path = pathInFolder(folder, entry.name);
    if (entry.isFolder && !isFolderMap(path)) {
        return false;
    }
    if (field == SearchField::Comment) {
        return commentContains(settingsPath, folder, entry.name, upperText, letters);
    }
    return mapTextContains(path.c_str(), upperText, field, letters);
}

bool commentContains(const std::string& settingsPath, const std::string& folder,
                     const std::string& name, std::string_view upperText, LetterCase letters) {
    return textHolds(
        upperText,
        getProfileString(folder, name, "", SearchBufferCapacity, settingsPath, NameMatch::Exact),
        letters);
}

} // namespace tolvane
