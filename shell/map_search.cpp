#include "shell/map_search.h"

#include "platform/ascii_case.h"
#include "platform/filesystem.h"
#include "platform/i18n.h"
#include "shell/comments.h"

namespace tolvane {

SearchField lastSearchField = SearchField::Title;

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
    const std::string upperText = upperCaseAscii(std::string_view(text).substr(0, SearchTextLimit));
    const int selected = context.window.listSelectedItem(IdUpperList);
    const size_t next = selected < 0 ? 0 : static_cast<size_t>(selected) + 1;
    context.window.setBusyCursor(true);
    const bool found =
        findMapFrom(context, next, upperText, field) || findMapFrom(context, 0, upperText, field);
    context.window.setBusyCursor(false);
    if (!found) {
        context.window.messageBox(dialog, translate("Carte non trouvée !"), translate("Recherche"),
                                  MessageBoxKind::OkWarning);
    }
}

} // namespace tolvane
