#include "mapinfo/search.h"

#include "archive/archive.h"
#include "mapinfo/info_texts.h"
#include "mapinfo/member_reader.h"
#include "mapinfo/trigger_strings.h"
#include "platform/ascii_case.h"
#include "platform/filesystem.h"
#include "platform/profile.h"

#include <optional>

namespace tolvane {

SearchField lastSearchField = SearchField::Title;

namespace {

// Capacity of the buffers of one test (search text, resolved map text, comment).
constexpr size_t SearchBufferCapacity = SearchTextLimit + 1;

bool holds(std::string_view upperText, const std::string& searched) {
    return upperCaseAscii(searched).find(upperText) != std::string::npos;
}

} // namespace

bool mapTextContains(const char* name, std::string_view upperText, SearchField field) {
    Archive* archive = nullptr;
    if (!openArchive(name, 0, 0, &archive)) {
        return false;
    }
    std::optional<MemberBlock> wts = readMember(*archive, "war3map.wts", 1);
    std::optional<TriggerStrings> strings;
    if (wts) {
        strings = TriggerStrings::fromBlock(wts->bytes);
    }
    bool found = false;
    if (std::optional<MemberBlock> w3i = readMember(*archive, "war3map.w3i", 0)) {
        const InfoTexts texts = walkInfoTexts(w3i->bytes);
        const std::string resolved =
            resolveTriggerString(texts[static_cast<InfoText>(field)], strings ? &*strings : nullptr,
                                 SearchBufferCapacity);
        found = holds(upperText, resolved);
    }
    closeArchive(archive);
    return found;
}

bool commentContains(const std::string& settingsPath, const std::string& folder,
                     const std::string& name, std::string_view upperText) {
    return holds(upperText, getProfileString(folder, name, "", SearchBufferCapacity, settingsPath));
}

bool entryMatches(const FolderEntry& entry, std::string_view upperText, SearchField field,
                  const std::string& folder, const std::string& settingsPath) {
    if (entry.directoryFlag != 0) {
        return false;
    }
    if (field == SearchField::Comment) {
        return commentContains(settingsPath, folder, entry.name, upperText);
    }
    return mapTextContains(entry.name.c_str(), upperText, field);
}

bool findMapFrom(const SearchContext& context, size_t start, std::string_view upperText,
                 SearchField field) {
    for (size_t i = start; i < context.entries.size(); ++i) {
        if (entryMatches(context.entries[i], upperText, field, context.upperFolder,
                         context.settingsPath)) {
            context.revealEntry(static_cast<int>(i));
            return true;
        }
    }
    return false;
}

void searchFromSelection(const SearchContext& context, SearchField field, const std::string& text,
                         WindowToken dialog) {
    lastSearchField = field;
    setCurrentDirectory(context.upperFolder);
    const std::string upperText = upperCaseAscii(std::string_view(text).substr(0, SearchTextLimit));
    const int selected = context.window.listSelectedItem(IdUpperList);
    const size_t next = selected < 0 ? 0 : static_cast<size_t>(selected) + 1;
    context.window.setBusyCursor(true);
    const bool found =
        findMapFrom(context, next, upperText, field) || findMapFrom(context, 0, upperText, field);
    context.window.setBusyCursor(false);
    if (!found) {
        context.window.messageBox(dialog, "Carte non trouvée !", "Recherche",
                                  MessageBoxKind::OkWarning);
    }
}

} // namespace tolvane
