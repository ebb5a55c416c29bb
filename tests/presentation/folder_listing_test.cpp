#include "presentation/display_name.h"
#include "presentation/folder_listing.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <utility>

namespace tolvane::test {
namespace {

TEST(CompareNames, FoldsAsciiLettersAndComparesOtherBytesUnsigned) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        {"abc", "ABC", 0},
        {"a", "B", -1},
        {"B", "a", 1},
        {"Z", "_", 1}, // folded 'z' comes after '_'; unfolded 'Z' would not
        {"(x)", "..", -1},
        {"..", "Alpha", -1},
        {"ab", "abc", -1},
        {"\xc3\xa9", "z", 1},         // bytes above 127 count as unsigned
        {"\xc3\x89", "\xc3\xa9", -1}, // no folding beyond ASCII
    };
    for (const Case& c : cases) {
        const int result = compareNames(c.a, c.b);
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST(CompareNamesByNumbers, RunsOfDigitsCountByTheirValue) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        {"(2)Map", "(10)Map", -1}, {"v9", "v010", -1},
        {"Map 3", "map 3", 0},     {"007", "7", -1}, // equal values: as compareNames
        {"a1b2", "a1b10", -1},     {"a", "a1", -1},
        {"10", "9a", 1},           {"x", "1", 1},
        {"(4)Lost", "(4)Lo", 1},
    };
    for (const Case& c : cases) {
        const int result = compareNamesByNumbers(c.a, c.b);
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
        const int reverse = compareNamesByNumbers(c.b, c.a);
        EXPECT_EQ((reverse > 0) - (reverse < 0), -c.sign) << c.b << " vs " << c.a;
    }
}

TEST(DisplayName, ShowsEveryNameReadablyAndNoTwoAlike) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain.w3x", "plain.w3x"},
        {"caf\xc3\xa9.w3x", "caf\xc3\xa9.w3x"}, // UTF-8 as it is
        {"caf\xe9.w3x", "caf\\xE9.w3x"},        // Latin-1
        {"\xb0\xa1.w3x", "\\xB0\\xA1.w3x"},     // CP949
        {"tab\there", "tab\\x09here"},          // a control byte
        {"a\\b.w3x", "a\\b.w3x"},               // a backslash alone stays one
        {"caf\\xE9.w3x", "caf\\\\xE9.w3x"},     // the text of an escape: doubled
        {"a\\\\b", "a\\\\\\b"},                 // a backslash before a backslash
        {"a\\\xe9", "a\\\\\\xE9"},              // a backslash before an escape
    };
    std::set<std::string> shown;
    for (const auto& [name, display] : cases) {
        EXPECT_EQ(displayName(name), display) << testing::PrintToString(name);
        EXPECT_EQ(nameFromDisplay(display), name) << display;
        shown.insert(displayName(name));
    }
    EXPECT_EQ(shown.size(), std::size(cases)) << "two names look the same";
}

TEST(NameFromDisplay, ReadsEachShownFormAsItsBytesAndTheRestAsTyped) {
    // What a user may type into the label editor, beside what displayName gives.
    const std::pair<std::string, std::string> cases[] = {
        {"Pl\\xFCnder (2).w3x", "Pl\xfc"
                                "nder (2).w3x"}, // the shown form keeps its byte
        {"Pl\\xfcnder", "Pl\xfc"
                        "nder"}, // lower-case digits too
        {"a\\u0085b", "a\xc2\x85"
                      "b"},       // a C1 control
        {"a\\u0041", "a\\u0041"}, // no form: kept as typed
        {"a\\x4", "a\\x4"},
        {"end\\", "end\\"},
        {"a\\\\xFC", "a\\xFC"}, // a doubled backslash is the text of the form
    };
    for (const auto& [typed, name] : cases) {
        EXPECT_EQ(nameFromDisplay(typed), name) << typed;
    }
}

} // namespace
} // namespace tolvane::test
