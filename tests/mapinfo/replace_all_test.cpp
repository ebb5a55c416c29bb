#include "mapinfo/replace_all.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

struct ReplaceCase {
    const char* text;
    const char* pattern;
    const char* replacement;
    size_t skip;
    const char* expected;
    LetterCase letterCase = LetterCase::Exact;
};

class ReplaceAllCases : public testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceAllCases, RewritesText) {
    const ReplaceCase& c = GetParam();
    std::string text = c.text;
    replaceAll(text, c.pattern, c.replacement, c.skip, c.letterCase);
    EXPECT_EQ(text, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Uses, ReplaceAllCases,
    testing::Values(ReplaceCase{"one\r\ntwo\r\n", "\r\n", "||", 2, "one||two||"},
                    ReplaceCase{"one||two", "||", "\r\n", 2, "one\r\ntwo"},
                    // Three bars: the skip hides the overlapping second occurrence.
                    ReplaceCase{"|||", "||", "\r\n", 2, "\r\n|"},
                    // A lone CR or LF passes unchanged.
                    ReplaceCase{"a\rb\nc", "\r\n", "||", 2, "a\rb\nc"},
                    ReplaceCase{"|cffff0000Red|r text", "|c", "", 10, "Red|r text"},
                    ReplaceCase{"Red|r text|r", "|r", "", 2, "Red text"},
                    // Compared exactly, an upper-case code is not the pattern...
                    ReplaceCase{"|CFFFF0000Red|R", "|c", "", 10, "|CFFFF0000Red|R"},
                    // ...ignoring ASCII case, both forms are; other bytes still compare exactly.
                    ReplaceCase{"|CFFFF0000Red|cff00ff00 x", "|c", "", 10, "Red x",
                                LetterCase::IgnoreAscii},
                    ReplaceCase{"a|Nb|nc|\xEE"
                                "d",
                                "|n", "\r\n", 2,
                                "a\r\nb\r\nc|\xEE"
                                "d",
                                LetterCase::IgnoreAscii},
                    // A skip running past the end ends the text there.
                    ReplaceCase{"name|cff00", "|c", "", 10, "name"},
                    ReplaceCase{"", "||", "\r\n", 2, ""}));

TEST(ReplaceAll, ResultIsCutToItsLimit) {
    std::string text(3000, 'x');
    text += std::string(1000, '|');
    replaceAll(text, "||", "\r\n\r\n", 2);
    EXPECT_EQ(text.size(), ReplaceAllLimit);
}

} // namespace
} // namespace tolvane
