#include "catalogue/words.h"

#include "mapinfo/map_text.h"
#include "platform/ascii_case.h"
#include "platform/utf8.h"

#include <glib.h>
#include <memory>
#include <set>
#include <utility>

namespace tolvane {
namespace {

// Whether c is an accent or another mark written apart from its letter.
bool isMark(gunichar c) {
    const GUnicodeType type = g_unichar_type(c);
    return type == G_UNICODE_NON_SPACING_MARK || type == G_UNICODE_SPACING_MARK ||
           type == G_UNICODE_ENCLOSING_MARK;
}

// Whether c belongs to a word, as the full-text index's tokenizer counts it: letters, numbers,
// marks and private-use characters.
bool isWordCharacter(gunichar c) {
    switch (g_unichar_type(c)) {
    case G_UNICODE_LOWERCASE_LETTER:
    case G_UNICODE_MODIFIER_LETTER:
    case G_UNICODE_OTHER_LETTER:
    case G_UNICODE_TITLECASE_LETTER:
    case G_UNICODE_UPPERCASE_LETTER:
    case G_UNICODE_DECIMAL_NUMBER:
    case G_UNICODE_LETTER_NUMBER:
    case G_UNICODE_OTHER_NUMBER:
    case G_UNICODE_PRIVATE_USE:
        return true;
    default:
        return isMark(c);
    }
}

// What a character is to the splitting of a word run together: a case change or a digit starts
// a new word; a mark goes with the character before it.
enum class WordPart { Upper, Lower, Digit, Uncased, Mark };

WordPart wordPartOf(gunichar c) {
    switch (g_unichar_type(c)) {
    case G_UNICODE_UPPERCASE_LETTER:
    case G_UNICODE_TITLECASE_LETTER:
        return WordPart::Upper;
    case G_UNICODE_LOWERCASE_LETTER:
        return WordPart::Lower;
    case G_UNICODE_DECIMAL_NUMBER:
    case G_UNICODE_LETTER_NUMBER:
    case G_UNICODE_OTHER_NUMBER:
        return WordPart::Digit;
    default:
        return isMark(c) ? WordPart::Mark : WordPart::Uncased;
    }
}

// The pieces of one word (a run of word characters, well-formed UTF-8): split where digits start
// or end, and, when byCase, where a lower-case letter is followed by an upper-case one and
// before the last of several upper-case letters followed by a lower-case one ("HTMLMap").
std::vector<std::string> piecesOf(std::string_view word, bool byCase) {
    struct Character {
        std::string_view bytes;
        WordPart part;
    };
    std::vector<Character> characters;
    for (const char* p = word.data(); p < word.data() + word.size(); p = g_utf8_next_char(p)) {
        const WordPart part = wordPartOf(g_utf8_get_char(p));
        const size_t length = static_cast<size_t>(g_utf8_next_char(p) - p);
        if (part == WordPart::Mark && !characters.empty()) {
            // The mark goes with its letter, whose part it keeps.
            Character& last = characters.back();
            last.bytes = std::string_view(last.bytes.data(), last.bytes.size() + length);
        } else {
            characters.push_back({std::string_view(p, length), part});
        }
    }
    std::vector<std::string> pieces;
    std::string piece;
    for (size_t i = 0; i < characters.size(); ++i) {
        if (i > 0) {
            const WordPart before = characters[i - 1].part;
            const WordPart now = characters[i].part;
            const bool digits = (before == WordPart::Digit) != (now == WordPart::Digit);
            const bool lowerToUpper = before == WordPart::Lower && now == WordPart::Upper;
            const bool upperRunEnds = before == WordPart::Upper && now == WordPart::Upper &&
                                      i + 1 < characters.size() &&
                                      characters[i + 1].part == WordPart::Lower;
            if (digits || (byCase && (lowerToUpper || upperRunEnds))) {
                pieces.push_back(std::exchange(piece, {}));
            }
        }
        piece.append(characters[i].bytes);
    }
    if (!piece.empty()) {
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

// "3", "v3", "3b", "v12a": a version number once the text is split into words.
bool isVersionWord(std::string_view word) {
    if (word == "v" || word == "ver" || word == "version") {
        return true;
    }
    if (word.starts_with('v')) {
        word.remove_prefix(1);
    }
    size_t digits = 0;
    while (digits < word.size() && word[digits] >= '0' && word[digits] <= '9') {
        ++digits;
    }
    return digits > 0 && (digits == word.size() || (digits + 1 == word.size() &&
                                                    word[digits] >= 'a' && word[digits] <= 'z'));
}

// A line of text without the blanks and tabs at either end.
std::string_view trimmedLine(std::string_view line) {
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return line.substr(first, line.find_last_not_of(" \t") - first + 1);
}

} // namespace

std::vector<std::string> searchWordsOf(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    const char* p = text.data();
    const char* const end = text.data() + text.size();
    while (p < end) {
        const gunichar c = g_utf8_get_char_validated(p, end - p);
        const bool valid = c != static_cast<gunichar>(-1) && c != static_cast<gunichar>(-2);
        const size_t length = valid ? static_cast<size_t>(g_utf8_next_char(p) - p) : 1;
        if (valid && c != 0 && isWordCharacter(c)) {
            word.append(p, length);
        } else if (!word.empty()) {
            words.push_back(std::exchange(word, {}));
        }
        p += length;
    }
    if (!word.empty()) {
        words.push_back(std::move(word));
    }
    return words;
}

std::string fileNameSearchText(std::string_view fileName) {
    std::string text = toWellFormedUtf8(fileName);
    const size_t dot = text.rfind('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? text : text.substr(0, dot);
    std::set<std::string> seen;
    for (const std::string& word : searchWordsOf(text)) {
        seen.insert(foldedText(word));
    }
    for (const std::string& word : searchWordsOf(stem)) {
        for (const bool byCase : {true, false}) {
            for (const std::string& piece : piecesOf(word, byCase)) {
                if (seen.insert(foldedText(piece)).second) {
                    text += " " + piece;
                }
            }
        }
    }
    return text;
}

std::string foldedText(std::string_view text) {
    const std::string valid = toWellFormedUtf8(text);
    const std::unique_ptr<gchar, decltype(&g_free)> decomposed(
        g_utf8_normalize(valid.data(), static_cast<gssize>(valid.size()), G_NORMALIZE_NFKD),
        g_free);
    std::string bare;
    for (const gchar* p = decomposed.get(); *p != '\0'; p = g_utf8_next_char(p)) {
        if (!isMark(g_utf8_get_char(p))) {
            bare.append(p, static_cast<size_t>(g_utf8_next_char(p) - p));
        }
    }
    const std::unique_ptr<gchar, decltype(&g_free)> folded(
        g_utf8_casefold(bare.data(), static_cast<gssize>(bare.size())), g_free);
    const std::unique_ptr<gchar, decltype(&g_free)> composed(
        g_utf8_normalize(folded.get(), -1, G_NORMALIZE_NFC), g_free);
    return composed.get();
}

std::string nameWithoutVersion(std::string_view name) {
    const std::string lower = lowerCaseAscii(name);
    std::string kept;
    for (const std::string& word : searchWordsOf(lower)) {
        if (!isVersionWord(word)) {
            kept += (kept.empty() ? "" : " ") + word;
        }
    }
    return kept;
}

std::string cleanTag(std::string_view tag) {
    std::string clean;
    for (const char c : tag) {
        clean += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
    }
    const size_t first = clean.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    return toWellFormedUtf8(clean.substr(first, clean.find_last_not_of(' ') - first + 1));
}

std::string joinTags(const std::vector<std::string>& tags) {
    std::string joined;
    for (const std::string& tag : tags) {
        joined += (joined.empty() ? "" : "\n") + tag;
    }
    return joined;
}

std::vector<std::string> splitTags(std::string_view text) {
    std::vector<std::string> tags;
    while (!text.empty()) {
        const size_t end = std::min(text.find_first_of("\r\n"), text.size());
        const std::string_view tag = trimmedLine(text.substr(0, end));
        if (!tag.empty()) {
            tags.emplace_back(tag);
        }
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return tags;
}

} // namespace tolvane
