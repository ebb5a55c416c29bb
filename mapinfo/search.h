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

// How the search compares letters: the case of ASCII letters ignored (as it always is), or the
// case of every letter (the search dialog's check box).
enum class LetterCase { Ascii, Every };

// A search text as the tests below take it: upper-cased ASCII for LetterCase::Ascii, every
// letter's case folded (foldLetterCase) for Every; at most SearchTextLimit bytes of it.
std::string searchKey(std::string_view text, LetterCase letters = LetterCase::Ascii);

// Whether text, upper-cased (or folded), holds key (a searchKey of the same letters).
bool textHolds(std::string_view key, const std::string& text,
               LetterCase letters = LetterCase::Ascii);

// Whether the map file at mapPath holds key in the chosen text (Title to Players): the
// string of its "war3map.w3i", its "TRIGSTR_" reference resolved, colour codes kept,
// upper-cased (for Every: read as UTF-8, or from its legacy encoding, and folded); mapPath an
// archive file or a folder map. A file that is no readable archive or has no "war3map.w3i"
// holds nothing.
bool mapTextContains(const char* mapPath, std::string_view key, SearchField field,
                     LetterCase letters = LetterCase::Ascii);

} // namespace tolvane
