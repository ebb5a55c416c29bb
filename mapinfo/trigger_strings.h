#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

// The loaded text of a map's "war3map.wts": the member as read, up to its first zero byte.
//
// Format notes. Each entry is a label line "STRING " followed by the entry's decimal number,
// then, possibly after blank lines and comment lines beginning with "//", a line "{", the
// entry's text over as many lines as it needs, and a line "}". Lines end in CR LF or in LF
// alone. The editor starts the file with a byte-order mark (some files with one that was
// encoded twice), on the first label's line.
struct TriggerStrings {
    std::string_view text;

    // The loaded text of a member block: its bytes up to the first zero byte.
    static TriggerStrings fromBlock(std::span<const uint8_t> block);
};

// Capacity of the resolved-text buffer of the summary (terminator included).
inline constexpr size_t ResolvedTextCapacity = 8192;

// When text begins with "TRIGSTR_" and strings are given, the text of the entry it names;
// otherwise, and when that entry cannot be found, text itself. The number after "TRIGSTR_" is
// read as strtol reads it (white space, sign, digits; no digits give 0; what follows is
// ignored). The entry is the first label "STRING n" anywhere in the file whose digits end their
// line. Its text is everything between the "{" line and the next line that is exactly "}",
// without the line break in front of that line; a "}" within a line belongs to the text.
// The result holds at most capacity - 1 bytes (the rest is cut).
std::string resolveTriggerString(std::string_view text, const TriggerStrings* strings,
                                 size_t capacity);

// Each of texts as resolveTriggerString(text, strings, capacity) gives it, in the same order,
// looking through the file once, up to the last label it needs, instead of once per text.
std::vector<std::string> resolveTriggerStrings(std::span<const std::string_view> texts,
                                               const TriggerStrings* strings, size_t capacity);

} // namespace tolvane
