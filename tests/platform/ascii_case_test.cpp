/*
 * Checks that case folding and comparison change only ASCII letters, leaving the bytes of UTF-8
 * characters alone, and that hex digits convert in both cases while their neighbours give -1.
 */
#include "platform/ascii_case.h"
#include "platform/hex_digits.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

TEST(UpperCase, FoldsAsciiLettersOnly) {
    // The bar ends the hex escape, which would otherwise take the c as one more digit.
    EXPECT_EQ(upperCaseAscii("abz AZ {`} \xC3\xA9|c"), "ABZ AZ {`} \xC3\xA9|C");
}

TEST(AsciiCase, OnlyLettersHaveACase) {
    EXPECT_TRUE(equalIgnoringAsciiCase("Maps/WAR3map.W3X", "maps/war3MAP.w3x"));
    EXPECT_FALSE(equalIgnoringAsciiCase("\xC3\xA9", "\xC3\x89")); // e-acute, E-acute
    // Each pair differs by 0x20, as the two cases of a letter do ('@' is 0x40, '`' is 0x60), so a
    // comparison that just ignored that bit would find these equal.
    EXPECT_FALSE(equalIgnoringAsciiCase("@[`{", "`{@["));         // the neighbours of the letters
    EXPECT_FALSE(equalIgnoringAsciiCase("map", "maps"));
}

TEST(HexDigits, ValuesOfBothCasesAndNothingElse) {
    const struct {
        char digit;
        int value;
    } Cases[] = {{'0', 0},  {'9', 9},  {'a', 10}, {'F', 15}, {'f', 15}, {'A', 10},
                 {'g', -1}, {'G', -1}, {'/', -1}, {':', -1}, {'@', -1}, {'`', -1}};
    for (const auto& c : Cases) {
        EXPECT_EQ(hexDigitValue(c.digit), c.value) << c.digit;
    }
    for (int value = 0; value < 16; ++value) {
        EXPECT_EQ(hexDigitValue(UpperHexDigits[value]), value);
    }
}

} // namespace
} // namespace tolvane
