#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tolvane {

// The longest text replaceAll produces (its result buffer holds this many bytes and a
// terminator); a longer result is cut here.
inline constexpr size_t ReplaceAllLimit = 4095;

// Rewrites text in place: scanning left to right, each occurrence of pattern is replaced by
// replacement, and the scan resumes skip bytes after the occurrence's start (never past the end
// of the text). A skip longer than the pattern drops the bytes it covers with the pattern;
// occurrences that overlap a skipped stretch are not found. Uses: "|c" with skip 10 and "|r"
// with skip 2 (colour codes, removed), "||" <-> "\r\n" with skip 2 (stored comments).
void replaceAll(std::string& text, std::string_view pattern, std::string_view replacement,
                size_t skip);

} // namespace tolvane
