#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tolvane {

// Which text the search looks in.
enum class SearchField : int { Title = 0, Author, Description, Players, Comment };

// The longest search text and the longest map text or comment searched (their buffers hold
// this many bytes and a terminator); longer ones are cut.
inline constexpr size_t SearchTextLimit = 1023;
inline constexpr size_t SearchBufferCapacity = SearchTextLimit + 1;

// Whether text, upper-cased, holds upperText (an upper-cased search text).
bool textHolds(std::string_view upperText, const std::string& text);

// Whether the map file at mapPath holds upperText in the chosen text (Title to Players): the
// string of its "war3map.w3i", its "TRIGSTR_" reference resolved, colour codes kept,
// upper-cased. A file that is no readable archive or has no "war3map.w3i" holds nothing.
bool mapTextContains(const char* mapPath, std::string_view upperText, SearchField field);

} // namespace tolvane
