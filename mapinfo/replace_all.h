#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tolvane {

// The longest text replaceAll produces (its result buffer holds this many bytes and a
// terminator); a longer result is cut here.
inline constexpr size_t ReplaceAllLimit = 4095;

// How replaceAll compares the pattern with the text.
enum class LetterCase {
    Exact,       // byte for byte
    IgnoreAscii, // ASCII letters match in either case; other bytes byte for byte
};

// Rewrites text in place: scanning left to right, each occurrence of pattern is replaced by
// replacement, and the scan resumes skip bytes after the occurrence's start (never past the end
// of the text). A skip longer than the pattern drops the bytes it covers with the pattern;
// occurrences that overlap a skipped stretch are not found. Uses: "|c" with skip 10, "|r" with
// skip 2 (colour codes, removed) and "|n" with skip 2 (a line break), all in either case;
// "||" <-> "\r\n" with skip 2 (stored comments).
void replaceAll(std::string& text, std::string_view pattern, std::string_view replacement,
                size_t skip, LetterCase letterCase = LetterCase::Exact);

} // namespace tolvane
