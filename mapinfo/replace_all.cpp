/*
 * Replaces each match of a pattern by building a second string and moving it over the text at the
 * end. A cursor marks how much of the original is dealt with: what lies before a match is copied,
 * the replacement added, and the cursor moved on by skip, so replacements are never searched
 * themselves.
 */
#include "mapinfo/replace_all.h"

#include "platform/ascii_case.h"

#include <algorithm>

namespace tolvane {
namespace {

// Position of the first occurrence of pattern at or after from, or npos.
size_t findPattern(const std::string& text, std::string_view pattern, size_t from,
                   LetterCase letterCase) {
    if (letterCase == LetterCase::Exact) {
        return text.find(pattern, from);
    }
    const auto start = text.begin() + static_cast<std::ptrdiff_t>(std::min(from, text.size()));
    const auto found = std::search(start, text.end(), pattern.begin(), pattern.end(),
                                   [](char a, char b) { return lowerAscii(a) == lowerAscii(b); });
    return found == text.end() ? std::string::npos : static_cast<size_t>(found - text.begin());
}

} // namespace

void replaceAll(std::string& text, std::string_view pattern, std::string_view replacement,
                size_t skip, LetterCase letterCase) {
    // An empty pattern matches even at the end of the text, so the exact search would never
    // finish.
    if (pattern.empty()) {
        return;
    }
    std::string result;
    size_t cursor = 0;
    for (size_t found = findPattern(text, pattern, cursor, letterCase); found != std::string::npos;
         found = findPattern(text, pattern, cursor, letterCase)) {
        result.append(text, cursor, found - cursor);
        result.append(replacement);
        // With "|c" and skip 10, a match at 1 in "a|cff112233b" moves the cursor to 11, the "b".
        // Only skip advances the loop, so it must be at least 1.
        cursor = std::min(found + skip, text.size());
    }
    result.append(text, cursor, std::string::npos);
    if (result.size() > ReplaceAllLimit) {
        result.resize(ReplaceAllLimit);
    }
    text = std::move(result);
}

} // namespace tolvane
