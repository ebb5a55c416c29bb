#include "mapinfo/map_text.h"
#include "tests/support/map_members.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

struct ShownCase {
    const char* name;
    const char* prefix;
    std::string text;
    const char* expected;
};

std::ostream& operator<<(std::ostream& out, const ShownCase& c) {
    return out << c.name;
}

const std::string File = test::buildWts({{1, "My map"}, {2, "|cffff0000Red|r title"}});

class Shown : public testing::TestWithParam<ShownCase> {};

TEST_P(Shown, IsPrefixedResolvedAndCleaned) {
    const ShownCase& c = GetParam();
    const TriggerStrings strings{File};
    EXPECT_EQ(shownMapText(c.prefix, c.text, &strings), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Shown,
    testing::Values(
        ShownCase{"Resolved", "Nom : ", "TRIGSTR_001", "Nom : My map"},
        ShownCase{"ColourCodesInTheEntry", "Nom : ", "TRIGSTR_2", "Nom : Red title"},
        ShownCase{"ColourCodeAroundAWord", "", "|cffff0000Booty|r Bay", "Booty Bay"},
        ShownCase{"UpperCaseCodesGoToo", "", "|CFF959697Booty|R Bay", "Booty Bay"},
        ShownCase{"BarNBreaksTheLine", "", "one|ntwo|Nthree", "one\r\ntwo\r\nthree"},
        // Colour codes go first: a "|n" inside a colour value goes with it, not as a break.
        ShownCase{"CodesGoInOrder", "", "|cff|n0000A|c12345678|rB", "AB"},
        ShownCase{"ShortColourCodeEndsTheText", "Auteur : ", "Me|cff", "Auteur : Me"},
        ShownCase{"LineBreaksReachTheBox", "", "one\r\ntwo", "one\r\ntwo"},
        ShownCase{"Utf8Kept", "Nom : ", "Heldenk\xC3\xA4mpfe", "Nom : Heldenk\xC3\xA4mpfe"},
        ShownCase{"IllFormedBytesBecomeReplacementCharacters", "",
                  "a\xE4\xFF"
                  "b",
                  "a\xEF\xBF\xBD\xEF\xBF\xBD"
                  "b"},
        ShownCase{"Unknown", "Joueurs : ", "?", "Joueurs : ?"}),
    [](const testing::TestParamInfo<ShownCase>& info) { return info.param.name; });

TEST(Shown, LineFeedOnlyFileLosesNothing) {
    // Whole labels and both line endings are understood: nothing is lost at either end.
    const std::string file = test::buildWts({{1, "My map"}}, test::WtsLayout{"\n"});
    const TriggerStrings strings{file};
    EXPECT_EQ(shownMapText("Nom : ", "TRIGSTR_1", &strings), "Nom : My map");
}

TEST(Shown, LongTextsAreCutToTheWindowsLimit) {
    const std::string file = test::buildWts({{1, std::string(9000, 'x')}});
    const TriggerStrings strings{file};
    EXPECT_EQ(shownMapText("Nom : ", "TRIGSTR_1", &strings).size(), 4095u);
    EXPECT_EQ(shownMapText("", std::string(20000, 'y'), nullptr).size(), 4095u);
}

TEST(WellFormedUtf8, ReplacesEachBadSequence) {
    EXPECT_EQ(toWellFormedUtf8("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD"); // overlong
    EXPECT_EQ(toWellFormedUtf8("\xED\xA0\x80"),
              "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"); // surrogate
    EXPECT_EQ(toWellFormedUtf8("\xF0\x9F\x98\x80"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(toWellFormedUtf8("ok\xE2\x82"), "ok\xEF\xBF\xBD\xEF\xBF\xBD"); // cut short
    EXPECT_EQ(toWellFormedUtf8(std::string("ab\0cd", 5)), "ab");
}

} // namespace
} // namespace tolvane
