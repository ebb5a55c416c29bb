#include "mapinfo/map_text.h"

#include "mapinfo/replace_all.h"
#include "platform/utf8.h"

namespace tolvane {
namespace {

constexpr std::string_view ReplacementCharacter = "\xEF\xBF\xBD";

} // namespace

std::string toWellFormedUtf8(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    std::string result;
    result.reserve(text.size());
    while (!text.empty()) {
        const size_t length = utf8SequenceLength(text, 0);
        if (length == 0) {
            result += ReplacementCharacter;
            text.remove_prefix(1);
        } else {
            result.append(text.substr(0, length));
            text.remove_prefix(length);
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
    replaceAll(shown, "|c", "", 10, LetterCase::IgnoreAscii);
    replaceAll(shown, "|r", "", 2, LetterCase::IgnoreAscii);
    replaceAll(shown, "|n", "\r\n", 2, LetterCase::IgnoreAscii);
    return toWellFormedUtf8(shown);
}

} // namespace tolvane
