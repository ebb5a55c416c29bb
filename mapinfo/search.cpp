/*
 * Tests whether one chosen text of a map contains a search text, whatever the case of the map's
 * ASCII letters. The trigger strings are loaded before the info texts because the chosen text may
 * refer to one of them.
 */
#include "mapinfo/search.h"

#include "archive/archive.h"
#include "mapinfo/info_texts.h"
#include "mapinfo/member_names.h"
#include "mapinfo/member_reader.h"
#include "mapinfo/trigger_strings.h"
#include "platform/ascii_case.h"

#include <optional>

namespace tolvane {

bool textHolds(std::string_view upperText, const std::string& text) {
    // Only text is converted, so a lower-case ASCII letter in upperText can never match. An empty
    // upperText matches any text.
    return upperCaseAscii(text).find(upperText) != std::string::npos;
}

bool mapTextContains(const char* mapPath, std::string_view upperText, SearchField field) {
    const OpenedArchive archive(mapPath);
    if (!archive) {
        return false;
    }
    std::optional<MemberBlock> wts = readMember(*archive, TriggerStringsMember, 1);
    std::optional<TriggerStrings> strings;
    if (wts) {
        strings = TriggerStrings::fromBlock(wts->bytes);
    }
    bool found = false;
    if (std::optional<MemberBlock> w3i = readMember(*archive, InfoMember, 0)) {
        const InfoTexts texts = walkInfoTexts(w3i->bytes);
        // The cast requires SearchField and InfoText to number these texts alike. Without trigger
        // strings, a null table is passed.
        const std::string resolved =
            resolveTriggerString(texts[static_cast<InfoText>(field)], strings ? &*strings : nullptr,
                                 SearchBufferCapacity);
        found = textHolds(upperText, resolved);
    }
    return found;
}

} // namespace tolvane
