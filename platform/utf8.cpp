#include "platform/utf8.h"

namespace tolvane {

namespace {

bool inRange(std::string_view text, size_t at, unsigned char low, unsigned char high) {
    if (at >= text.size()) {
        return false;
    }
    const auto byte = static_cast<unsigned char>(text[at]);
    return byte >= low && byte <= high;
}

} // namespace

size_t utf8SequenceLength(std::string_view text, size_t at) {
    if (at >= text.size()) {
        return 0;
    }
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
        return 1;
    }
    // The second byte's range depends on the lead byte (this excludes overlong forms,
    // surrogates and values past U+10FFFF); later bytes are plain continuation bytes.
    unsigned char secondLow = 0x80;
    unsigned char secondHigh = 0xBF;
    size_t length = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        secondLow = lead == 0xE0 ? 0xA0 : 0x80;
        secondHigh = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        secondLow = lead == 0xF0 ? 0x90 : 0x80;
        secondHigh = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (!inRange(text, at + 1, secondLow, secondHigh)) {
        return 0;
    }
    for (size_t i = 2; i < length; ++i) {
        if (!inRange(text, at + i, 0x80, 0xBF)) {
            return 0;
        }
    }
    return length;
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

} // namespace tolvane
