#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

// The words of the catalogue's texts and the forms its keys are compared in, by Unicode's rules
// (GLib); no database here.

// The runs of word characters in text, as the full-text index's tokenizer counts them: letters,
// numbers, marks and private-use characters. Every other character (blanks, punctuation,
// symbols, a zero byte) and every byte that starts no UTF-8 character separates words.
std::vector<std::string> searchWordsOf(std::string_view text);

// What the full-text index holds of a file name: the name as it is, then the words run together
// in its stem (the name before its last dot) split apart, each once: at case changes ("LostTemple"
// gives "Lost" and "Temple", "HTMLMap" gives "HTML" and "Map") and where digits start or end
// ("TD2Hero" gives "TD", "2", "Hero"), and the letters between digits kept together too
// ("4LostTemple" gives "LostTemple"), so that "lost temple", "temple" and "losttemple" all find
// "(4)LostTemple.w3x". Words of the name itself are not repeated; the extension is not split.
std::string fileNameSearchText(std::string_view fileName);

// text as it is compared when case and accents do not count (tags, repeated words): Unicode
// compatibility decomposition, accents dropped, case folded, then composed again.
std::string foldedText(std::string_view text);

// A map name (as the catalogue keeps it, colour codes already removed) with its version
// numbers and everything that is no word (searchWordsOf) set aside, ASCII letters lower-cased:
// "Capture the Flag v1.3b" and "capture the flag 2.0" give "capture the flag".
std::string nameWithoutVersion(std::string_view name);

// A tag as the catalogue keeps it, on one line: control characters become blanks, blanks are
// trimmed, bytes that are no UTF-8 replaced; empty when nothing is left.
std::string cleanTag(std::string_view tag);

// Tags one per line, as the catalogue window's cell shows them and the catalogue reads them.
std::string joinTags(const std::vector<std::string>& tags);

// The tags written one per line in text: a line ends at CR or LF, the blanks and tabs at either
// end of a line are trimmed, and empty lines are skipped.
std::vector<std::string> splitTags(std::string_view text);

} // namespace tolvane
