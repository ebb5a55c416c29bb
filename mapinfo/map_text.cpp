#include "mapinfo/map_text.h"

#include "mapinfo/legacy_text.h"
#include "mapinfo/replace_all.h"
#include "platform/utf8.h"
#include "platform/visible_text.h"

#include <algorithm>

namespace tolvane {

std::string withoutControlCharacters(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const size_t control = controlCharacterLength(text, at);
        if (control == 0 || text[at] == '\t' || text[at] == '\n' || text[at] == '\r') {
            result += text[at];
            ++at;
        } else {
            at += control;
        }
    }
    return result;
}

std::string shownMapText(std::string_view prefix, std::string_view text,
                         const TriggerStrings* strings) {
    std::string shown(prefix);
    shown += resolveTriggerString(text, strings, ResolvedTextCapacity);
    if (shown.size() >= ResolvedTextCapacity) {
        shown.resize(ResolvedTextCapacity - 1);
    }
    // Ten bytes are "|c" and its eight characters: "|cffff0000Red|r" ends as "Red".
    replaceAll(shown, "|c", "", 10, LetterCase::IgnoreAscii);
    replaceAll(shown, "|r", "", 2, LetterCase::IgnoreAscii);
    replaceAll(shown, "|n", "\r\n", 2, LetterCase::IgnoreAscii);
    // The prefix holds no code; the encoding is the text's own, found without the prefix.
    const size_t prefixLength = std::min(prefix.size(), shown.size());
    std::string decoded = shown.substr(0, prefixLength);
    // Decoding comes before the control filter, which looks for UTF-8 forms: C2 85 may be two
    // Windows-1252 characters. Without a zero byte, npos less prefixLength still covers the rest.
    decoded += withoutControlCharacters(
        decodeLegacyText(std::string_view(shown)
                             .substr(prefixLength)
                             .substr(0, shown.find('\0', prefixLength) - prefixLength)));
    // Decoding can lengthen the text, so it is limited again.
    return toWellFormedUtf8(cutToCapacity(std::move(decoded), ReplaceAllLimit + 1));
}

} // namespace tolvane
