#include "mapinfo/map_text.h"

#include "mapinfo/replace_all.h"

#include <cstdint>

namespace tolvane {
namespace {

constexpr std::string_view ReplacementCharacter = "\xEF\xBF\xBD";

// Length of the well-formed UTF-8 sequence at the start of bytes, or 0 when it is ill-formed
// (overlong forms, surrogates and values above U+10FFFF included).
size_t wellFormedLength(std::string_view bytes) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
    const uint8_t lead = byte(0);
    if (lead < 0x80) {
        return 1;
    }
    size_t length = 0;
    uint8_t low = 0x80;
    uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (bytes.size() < length || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

} // namespace

std::string toWellFormedUtf8(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    std::string result;
    result.reserve(text.size());
    while (!text.empty()) {
        const size_t length = wellFormedLength(text);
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
