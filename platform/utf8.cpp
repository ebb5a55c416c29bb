#include "platform/utf8.h"

#include <glib.h>
#include <memory>

namespace tolvane {
namespace {

constexpr std::string_view ReplacementCharacter = "\xEF\xBF\xBD";

} // namespace

size_t utf8SequenceLength(std::string_view text, size_t at) {
    if (at >= text.size()) {
        return 0;
    }
    const auto lead = static_cast<unsigned char>(text[at]);
    // A zero byte is a character of its own here, where GLib takes it for the end of the text.
    if (lead < 0x80) {
        return 1;
    }
    // GLib refuses what is no well-formed UTF-8: overlong forms, surrogates, values past
    // U+10FFFF, sequences cut short (-2) and stray bytes (-1).
    const gunichar character =
        g_utf8_get_char_validated(text.data() + at, static_cast<gssize>(text.size() - at));
    if (character == static_cast<gunichar>(-1) || character == static_cast<gunichar>(-2)) {
        return 0;
    }
    return static_cast<size_t>(g_utf8_skip[lead]);
}

std::string toWellFormedUtf8(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    const char* validEnd = nullptr;
    g_utf8_validate_len(text.data(), text.size(), &validEnd);
    std::string result;
    result.reserve(text.size());
    result.append(text.data(), validEnd);
    text.remove_prefix(static_cast<size_t>(validEnd - text.data()));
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

std::string cutToCapacity(std::string text, size_t capacity) {
    const size_t limit = capacity == 0 ? 0 : capacity - 1;
    if (text.size() <= limit) {
        return text;
    }
    size_t cut = limit;
    // The last sequence that starts before the cut starts at most three bytes before it.
    for (size_t back = 1; back <= 3 && back <= limit; ++back) {
        const size_t start = limit - back;
        if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80) {
            if (utf8SequenceLength(text, start) > back) {
                cut = start;
            }
            break;
        }
    }
    text.resize(cut);
    return text;
}

std::string foldLetterCase(std::string_view text) {
    using GText = std::unique_ptr<gchar, decltype(&g_free)>;
    const GText valid(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())), g_free);
    const GText folded(g_utf8_casefold(valid.get(), -1), g_free);
    const GText composed(g_utf8_normalize(folded.get(), -1, G_NORMALIZE_NFC), g_free);
    return composed != nullptr ? std::string(composed.get()) : std::string(folded.get());
}

} // namespace tolvane
