#include "platform/visible_text.h"

#include "platform/hex_digits.h"
#include "platform/utf8.h"

namespace tolvane {
namespace {

constexpr unsigned char Delete = 0x7F;
constexpr unsigned char C1Lead = 0xC2; // the first byte of U+0080 to U+00BF in UTF-8
constexpr unsigned char C1Last = 0x9F; // the second byte of U+009F, the last C1 control

bool isLineBreakKept(std::string_view text, size_t at, LineBreaks lineBreaks) {
    return lineBreaks == LineBreaks::Kept && (text[at] == '\t' || text[at] == '\n');
}

// A carriage return that LineBreaks::Kept drops: the one just before a line feed.
bool isDroppedReturn(std::string_view text, size_t at, LineBreaks lineBreaks) {
    return lineBreaks == LineBreaks::Kept && text[at] == '\r' && at + 1 < text.size() &&
           text[at + 1] == '\n';
}

// How many bytes at text[at] are shown as one form ("\xHH" or "\u00HH"); 0 when the character
// there is shown as it is.
size_t escapedLength(std::string_view text, size_t at, LineBreaks lineBreaks) {
    if (isLineBreakKept(text, at, lineBreaks) || isDroppedReturn(text, at, lineBreaks)) {
        return 0;
    }
    const size_t control = controlCharacterLength(text, at);
    if (control > 0) {
        return control;
    }
    return utf8SequenceLength(text, at) == 0 ? 1 : 0;
}

bool hexDigitsAt(std::string_view text, size_t at, size_t count) {
    if (at + count > text.size()) {
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        if (hexDigitValue(text[at + i]) < 0) {
            return false;
        }
    }
    return true;
}

// Whether the backslash at `at` is shown doubled: what follows it is shown as a form, is a
// backslash, or is the text of a form ("x" and two hexadecimal digits, "u" and four).
bool backslashDoubled(std::string_view text, size_t at, LineBreaks lineBreaks) {
    const size_t next = at + 1;
    if (next >= text.size()) {
        return false;
    }
    return text[next] == '\\' || escapedLength(text, next, lineBreaks) > 0 ||
           (text[next] == 'x' && hexDigitsAt(text, next + 1, 2)) ||
           (text[next] == 'u' && hexDigitsAt(text, next + 1, 4));
}

void appendHex(std::string& shown, unsigned char byte) {
    shown += UpperHexDigits[byte >> 4];
    shown += UpperHexDigits[byte & 0x0F];
}

} // namespace

size_t controlCharacterLength(std::string_view text, size_t at) {
    if (at >= text.size()) {
        return 0;
    }
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x20 || byte == Delete) {
        return 1;
    }
    if (byte == C1Lead && at + 1 < text.size() &&
        static_cast<unsigned char>(text[at + 1]) >= 0x80 &&
        static_cast<unsigned char>(text[at + 1]) <= C1Last) {
        return 2;
    }
    return 0;
}

std::string visibleText(std::string_view text, LineBreaks lineBreaks) {
    std::string shown;
    shown.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        if (isDroppedReturn(text, at, lineBreaks)) {
            ++at;
            continue;
        }
        const size_t escaped = escapedLength(text, at, lineBreaks);
        if (escaped == 2) {
            shown += "\\u00";
            appendHex(shown, static_cast<unsigned char>(text[at + 1]));
            at += 2;
        } else if (escaped == 1) {
            shown += "\\x";
            appendHex(shown, static_cast<unsigned char>(text[at]));
            ++at;
        } else if (text[at] == '\\') {
            shown += backslashDoubled(text, at, lineBreaks) ? "\\\\" : "\\";
            ++at;
        } else {
            const size_t length = utf8SequenceLength(text, at);
            shown.append(text.substr(at, length));
            at += length;
        }
    }
    return shown;
}

} // namespace tolvane
