#include "mapinfo/trigger_strings.h"
#include "tests/support/map_members.h"

#include <climits>
#include <gtest/gtest.h>

namespace tolvane {
namespace {

using test::buildWts;
using test::WtsLayout;

// The file image is held by value, so it lives as long as the stored case; the other members point
// at string literals.
struct ResolveCase {
    const char* name;
    std::string file;
    const char* text;
    const char* expected;
};

// GoogleTest prints a parameter through this operator, so a failing case is reported by its name.
std::ostream& operator<<(std::ostream& out, const ResolveCase& c) {
    return out << c.name;
}

// The numbers are not in ascending order and one text spans two lines, so a lookup that relied on
// sorted entries or on one-line texts would fail the cases below.
const std::vector<std::pair<long, std::string>> Entries = {
    {1, "My map"}, {7, "Seven"}, {12, "Twelve"}, {3, "Line one\r\nLine two"}};

class Resolve : public testing::TestWithParam<ResolveCase> {};

TEST_P(Resolve, GivesTheEntryText) {
    const ResolveCase& c = GetParam();
    const TriggerStrings strings{c.file};
    EXPECT_EQ(resolveTriggerString(c.text, &strings, ResolvedTextCapacity), c.expected);
}

// The texts resolved together, among others, come out as each resolved alone.
TEST_P(Resolve, TogetherAsEachAlone) {
    const ResolveCase& c = GetParam();
    const TriggerStrings strings{c.file};
    const std::vector<std::string_view> texts = {"TRIGSTR_7",  c.text, "Plain",
                                                 "TRIGSTR_12", c.text, "TRIGSTR_99"};
    for (const size_t capacity : {ResolvedTextCapacity, size_t{4}}) {
        const std::vector<std::string> together = resolveTriggerStrings(texts, &strings, capacity);
        ASSERT_EQ(together.size(), texts.size());
        for (size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(together[i], resolveTriggerString(texts[i], &strings, capacity)) << i;
        }
    }
    EXPECT_EQ(resolveTriggerStrings(texts, nullptr, ResolvedTextCapacity)[1], c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Resolve,
    testing::Values(
        ResolveCase{"Plain", buildWts(Entries), "TRIGSTR_001", "My map"},
        ResolveCase{"LeadingZeros", buildWts(Entries), "TRIGSTR_007", "Seven"},
        ResolveCase{"WhatFollowsTheNumberIsIgnored", buildWts(Entries), "TRIGSTR_12abc", "Twelve"},
        ResolveCase{"WhiteSpaceAndSign", buildWts(Entries), "TRIGSTR_ +7", "Seven"},
        ResolveCase{"NoDigitsNameEntry0", buildWts({{0, "Zero"}}), "TRIGSTR_x", "Zero"},
        ResolveCase{"MultiLineText", buildWts(Entries), "TRIGSTR_3", "Line one\r\nLine two"},
        // Entry 1 does not take the label of entry 12.
        ResolveCase{"WholeLabelsOnly", buildWts({{12, "Twelve"}, {1, "One"}}), "TRIGSTR_1", "One"},
        ResolveCase{"LabelOf12IsNotEntry1", buildWts({{12, "Twelve"}}), "TRIGSTR_1", "TRIGSTR_1"},
        ResolveCase{"LineFeedsOnly", buildWts(Entries, WtsLayout{"\n"}), "TRIGSTR_7", "Seven"},
        ResolveCase{"ByteOrderMark", buildWts(Entries, WtsLayout{"\r\n", true}), "TRIGSTR_1",
                    "My map"},
        ResolveCase{"DoubleEncodedByteOrderMark", "\xC3\xAF\xC2\xBB\xC2\xBF" + buildWts(Entries),
                    "TRIGSTR_1", "My map"},
        ResolveCase{"CommentAndBlankLines", buildWts(Entries, WtsLayout{"\r\n", false, true}),
                    "TRIGSTR_12", "Twelve"},
        ResolveCase{"CommentLinesWithLineFeeds", buildWts(Entries, WtsLayout{"\n", true, true}),
                    "TRIGSTR_3", "Line one\r\nLine two"},
        ResolveCase{"BraceInsideALineBelongsToTheText", buildWts({{5, "a } b\r\n}x"}}), "TRIGSTR_5",
                    "a } b\r\n}x"},
        ResolveCase{"EmptyText", "STRING 4\r\n{\r\n}\r\n", "TRIGSTR_4", ""},
        ResolveCase{"ClosingLineAtTheEndOfTheFile", "STRING 4\n{\nlast\n}", "TRIGSTR_4", "last"},
        ResolveCase{"MissingEntryLeavesTheReference", buildWts(Entries), "TRIGSTR_99",
                    "TRIGSTR_99"},
        ResolveCase{"NoClosingLineLeavesTheReference", "STRING 4\r\n{\r\ntext }\r\n", "TRIGSTR_4",
                    "TRIGSTR_4"},
        ResolveCase{"NoOpeningLineLeavesTheReference", "STRING 4\r\ntext\r\n}\r\n", "TRIGSTR_4",
                    "TRIGSTR_4"},
        ResolveCase{"LabelAtTheEndOfTheFile", "STRING 4", "TRIGSTR_4", "TRIGSTR_4"},
        ResolveCase{"PrefixIsCaseSensitive", buildWts(Entries), "trigstr_1", "trigstr_1"},
        ResolveCase{"OtherTextsAreCopied", buildWts(Entries), "Hello", "Hello"}),
    [](const testing::TestParamInfo<ResolveCase>& paramInfo) { return paramInfo.param.name; });

TEST(Resolve, WithoutTriggerStringsTheTextIsCopied) {
    EXPECT_EQ(resolveTriggerString("TRIGSTR_001", nullptr, ResolvedTextCapacity), "TRIGSTR_001");
}

// The capacity counts a terminating zero, so 1024 leaves room for 1023 characters. The limit holds
// both for a resolved entry and for text that is merely copied.
TEST(Resolve, ResultIsCutToTheCapacity) {
    const std::string file = buildWts({{1, std::string(5000, 'a')}});
    const TriggerStrings strings{file};
    EXPECT_EQ(resolveTriggerString("TRIGSTR_1", &strings, 1024).size(), 1023u);
    EXPECT_EQ(resolveTriggerString(std::string(2000, 'b'), &strings, 1024).size(), 1023u);
}

// Both numbers have 23 digits, more than a 64-bit long can hold. They must stop at LONG_MAX and
// LONG_MIN instead of wrapping, and so find the entries labelled with those limits.
TEST(Resolve, HugeNumbersSaturate) {
    const std::string file = buildWts({{LONG_MAX, "max"}, {LONG_MIN, "min"}});
    const TriggerStrings strings{file};
    EXPECT_EQ(resolveTriggerString("TRIGSTR_99999999999999999999999", &strings, 64), "max");
    EXPECT_EQ(resolveTriggerString("TRIGSTR_-99999999999999999999999", &strings, 64), "min");
}

} // namespace
} // namespace tolvane
