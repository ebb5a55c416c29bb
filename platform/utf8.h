#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tolvane {

// Byte strings that may or may not be UTF-8: names from the file system, values from the
// settings file, texts of maps. Well-formedness is GLib's rule (g_utf8_get_char_validated).

// The length (1 to 4) of the well-formed UTF-8 sequence that starts at text[at]; 0 when the
// bytes there start none (a stray continuation byte, an overlong form, a surrogate, a value past
// U+10FFFF or a sequence cut short).
size_t utf8SequenceLength(std::string_view text, size_t at);

// text with every ill-formed UTF-8 sequence replaced by U+FFFD, one for each byte that starts
// no well-formed character, cut at its first zero byte.
std::string toWellFormedUtf8(std::string_view text);

// text cut to at most capacity - 1 bytes, never inside a well-formed UTF-8 sequence: a
// character the cut would split goes whole. Bytes that are no UTF-8 are cut where they fall.
std::string cutToCapacity(std::string text, size_t capacity);

// text with the case of every letter folded as Unicode folds it ("É" as "é", "Ж" as "ж", "ß"
// as "ss") and composed (NFC), so that two texts that differ only in case compare equal; bytes
// that are no UTF-8 each become U+FFFD first.
std::string foldLetterCase(std::string_view text);

} // namespace tolvane
