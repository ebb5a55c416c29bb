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
        shown.insert(displayName(name));
    }
    EXPECT_EQ(shown.size(), std::size(cases)) << "two names look the same";
}

} // namespace
} // namespace tolvane::test
