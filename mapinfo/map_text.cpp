/*
 * Turns the raw bytes of a map text into UTF-8 fit for display. shownMapText resolves the
 * reference and strips the codes first, then decodes, then drops control characters, and repairs
 * ill-formed sequences last, so that whatever the earlier cuts leave behind still comes out well
 * formed.
 */
#include "mapinfo/map_text.h"

#include "mapinfo/legacy_text.h"
#include "mapinfo/replace_all.h"
#include "platform/utf8.h"

#include <algorithm>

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
        // Only one byte is given up, so a good sequence right after it survives: E9 41 becomes
        // U+FFFD and "A".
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

std::string withoutControlCharacters(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if ((byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') || byte == 0x7F) {
            continue;
        }
        // U+0080 to U+009F, the C1 controls: C2 80 to C2 9F.
        if (byte == 0xC2 && at + 1 < text.size() &&
            static_cast<unsigned char>(text[at + 1]) >= 0x80 &&
            static_cast<unsigned char>(text[at + 1]) <= 0x9F) {
            // Skips the C2 here and its second byte through the loop's own step; C2 A0, a no-break
            // space, is kept.
            ++at;
            continue;
        }
        result += text[at];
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
