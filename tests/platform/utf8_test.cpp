#include "platform/utf8.h"

#include <gtest/gtest.h>
#include <string>

namespace tolvane {
namespace {

TEST(Utf8, SequenceLengthAcceptsOnlyWellFormedCharacters) {
    const std::pair<std::string, size_t> cases[] = {
        {"a", 1},
        {"\xc3\xa9", 2},             // é
        {"\xe2\x82\xac", 3},         // €
        {"\xf0\x9f\x97\xba", 4},     // U+1F5FA
        {"\xe9", 0},                 // Latin-1 é
        {"\xb0\xa1", 0},             // CP949, a continuation byte first
        {"\xc0\xaf", 0},             // overlong "/"
        {"\xe0\x80\xaf", 0},         // overlong "/"
        {"\xed\xa0\x80", 0},         // a surrogate
        {"\xf4\x90\x80\x80", 0},     // past U+10FFFF
        {"\xe2\x82", 0},             // cut short
        {"\xef\xbf\xbe", 3},         // U+FFFE, a noncharacter but well-formed
        {"\xf8\x88\x80\x80\x80", 0}, // a five-byte form
        {std::string(1, '\0'), 1},
        {"", 0},
    };
    for (const auto& [text, length] : cases) {
        EXPECT_EQ(utf8SequenceLength(text, 0), length) << testing::PrintToString(text);
    }
}

TEST(Utf8, EachBadByteBecomesOneReplacementCharacter) {
    const std::string r = "\xEF\xBF\xBD"; // U+FFFD
    const std::pair<std::string, std::string> cases[] = {
        {"\xC0\xAF", r + r},                                // overlong
        {"\xED\xA0\x80", r + r + r},                        // surrogate
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},           // U+1F600 stays
        {"ok\xE2\x82", "ok" + r + r},                       // cut short
        {"caf\xE9 cr\xE8me", "caf" + r + " cr" + r + "me"}, // Latin-1, past a good start
        {"\xE2\x82\xAC\x80\xE2\x82\xAC", "\xE2\x82\xAC" + r + "\xE2\x82\xAC"},
        {std::string("ab\0c\xFF", 5), "ab"}, // cut at the zero byte first
        {"", ""},
    };
    for (const auto& [text, repaired] : cases) {
        EXPECT_EQ(toWellFormedUtf8(text), repaired) << testing::PrintToString(text);
    }
}

TEST(Utf8, CutNeverSplitsACharacter) {
    const std::string x(8, 'x');
    const std::pair<std::string, std::string> cases[] = {
        {x + "\xc3\xa9", x}, // é from byte 9 of 10: goes whole
        {"1234567" + std::string("\xe2\x82\xac"), "1234567"},
        {"123456" + std::string("\xe2\x82\xac"), "123456" + std::string("\xe2\x82\xac")},
        {x + "\xe9\xe9", x + "\xe9"},     // not UTF-8: cut where it falls
        {x + "\xb0\xa1\xb0", x + "\xb0"}, // CP949 bytes, continuation-like
        {"short", "short"},
    };
    for (const auto& [text, cut] : cases) {
        EXPECT_EQ(cutToCapacity(text, 10), cut) << testing::PrintToString(text);
    }
    EXPECT_EQ(cutToCapacity("abc", 0), "");
}

} // namespace
} // namespace tolvane
