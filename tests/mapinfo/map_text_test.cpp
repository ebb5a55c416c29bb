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
        // Control characters other than tabs and line breaks are not shown: C0, DEL, C1.
        ShownCase{"ControlCharactersGo",
                  "Nom : ", "- The \x01SUPER\x02 Summoner -\x7F\tx\xC2\x85y\xC2\xA0z",
                  "Nom : - The SUPER Summoner -\tx"
                  "y\xC2\xA0z"},
        ShownCase{"Unknown", "Joueurs : ", "?", "Joueurs : ?"}),
    [](const testing::TestParamInfo<ShownCase>& paramInfo) { return paramInfo.param.name; });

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

// Texts written by editors in legacy encodings, as real maps hold them, are read in their own
// encoding; the prefix, in UTF-8, is left as it is.
TEST(Shown, TextsInALegacyEncodingAreDecoded) {
    const std::pair<std::string, std::string> cases[] = {
        {"Die \xFC"
         "berfluteten St\xE4"
         "dte des S\xFC"
         "dens",
         "Die \xC3\xBC"
         "berfluteten St\xC3\xA4"
         "dte des S\xC3\xBC"
         "dens"},
        {"Une carte cr\xE9\xE9"
         "e pour quatre joueurs, en for\xEAt",
         "Une carte cr\xC3\xA9\xC3\xA9"
         "e pour quatre joueurs, en for\xC3\xAAt"},
        {"\xC1\xE8\xF2\xE2\xE0 \xE7\xE0 \xF1\xE5\xE2\xE5\xF0\xED\xFB\xE5 \xE7\xE5\xEC\xEB\xE8",
         "\xD0\x91\xD0\xB8\xD1\x82\xD0\xB2\xD0\xB0 \xD0\xB7\xD0\xB0 "
         "\xD1\x81\xD0\xB5\xD0\xB2\xD0\xB5\xD1\x80\xD0\xBD\xD1\x8B\xD0\xB5 "
         "\xD0\xB7\xD0\xB5\xD0\xBC\xD0\xBB\xD0\xB8"},
        {"\xBA\xCF\xBA\xCE \xC1\xF6\xB9\xE6\xC0\xC7 \xC0\xFC\xC0\xEF",
         "\xEB\xB6\x81\xEB\xB6\x80 \xEC\xA7\x80\xEB\xB0\xA9\xEC\x9D\x98 "
         "\xEC\xA0\x84\xEC\x9F\x81"},
        // UTF-8 is never taken for anything else.
        {"Heldenk\xC3\xA4mpfe", "Heldenk\xC3\xA4mpfe"},
    };
    for (const auto& [stored, shown] : cases) {
        EXPECT_EQ(shownMapText("Description : ", stored, nullptr), "Description : " + shown)
            << stored;
    }
}

} // namespace
} // namespace tolvane
