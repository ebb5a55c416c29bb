#include "presentation/catalogue_view.h"
#include "presentation/numbers.h"
#include "tests/support/language_guard.h"

#include <gtest/gtest.h>

namespace tolvane::test {
namespace {

// 5 March 2024, 14:07, as localtime_r breaks it down.
std::tm marchFifth() {
    std::tm local{};
    local.tm_year = 2024 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 5;
    local.tm_hour = 14;
    local.tm_min = 7;
    return local;
}

TEST(NumberFormsTest, EachLanguageGroupsAndDatesInItsOwnForm) {
    const struct {
        const char* language;
        const char* million;    // 1000525
        const char* fourDigits; // 1234
        const char* date;       // marchFifth()
    } cases[] = {
        {"fr", "1\u202f000\u202f525", "1\u202f234", "05/03/2024 14:07"},
        {"en", "1,000,525", "1,234", "2024-03-05 14:07"},
        {"de", "1.000.525", "1.234", "05.03.2024 14:07"},
        {"es", "1.000.525", "1234", "5/3/2024 14:07"},
        {"pt_BR", "1.000.525", "1.234", "05/03/2024 14:07"},
        {"pl", "1\u00a0000\u00a0525", "1234", "05.03.2024 14:07"},
        {"ru", "1\u00a0000\u00a0525", "1\u00a0234", "05.03.2024 14:07"},
        {"zh_CN", "1,000,525", "1,234", "2024/3/5 14:07"},
        {"ko", "1,000,525", "1,234", "2024. 3. 5. 14:07"},
        // A language Tolvane does not speak writes as English does.
        {"it", "1,000,525", "1,234", "2024-03-05 14:07"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(groupedNumber(1000525, c.language), c.million) << c.language;
        EXPECT_EQ(groupedNumber(1234, c.language), c.fourDigits) << c.language;
        EXPECT_EQ(groupedNumber(12345, c.language).size(),
                  5 + numberForm(c.language).groupSeparator.size())
            << c.language;
        EXPECT_EQ(groupedNumber(999, c.language), "999") << c.language;
        EXPECT_EQ(groupedNumber(0, c.language), "0") << c.language;
        EXPECT_EQ(dateText(marchFifth(), c.language), c.date) << c.language;
    }
    EXPECT_EQ(groupedNumber(18446744073709551615u, "en"), "18,446,744,073,709,551,615");
}

TEST(NumberFormsTest, SizesAndMeasuresTakeTheLanguageInUse) {
    const struct {
        uint64_t bytes;
        const char* french;
        const char* english;
    } sizes[] = {
        {0, "0 octet", "0 bytes"},
        {1, "1 octet", "1 byte"},
        {1023, "1\u202f023 octets", "1,023 bytes"},
        {1024, "1,0 Ko", "1.0 KB"},
        {1536, "1,5 Ko", "1.5 KB"},
        {1024 * 1024 - 20, "1,0 Mo", "1.0 MB"}, // not 1024.0 KiB
        {5 * 1024 * 1024 + 1024 * 1024 / 4, "5,3 Mo", "5.3 MB"},
        {3ull << 30, "3,0 Go", "3.0 GB"},
        {5000ull << 30, "5\u202f000,0 Go", "5,000.0 GB"}, // no unit above GiB
    };
    for (const auto& size : sizes) {
        EXPECT_EQ(fileSizeText(size.bytes), size.french) << size.bytes;
    }
    EXPECT_EQ(decimalText(12.34, 1), "12,3");
    EXPECT_EQ(decimalText(1234.56, 0), "1\u202f235");
    EXPECT_EQ(decimalText(-3, 1), "0,0");
    EXPECT_EQ(catalogueCountText(912737, 1000525), "912\u202f737 cartes sur 1\u202f000\u202f525");

    LanguageGuard english("en");
    ASSERT_TRUE(english.used());
    for (const auto& size : sizes) {
        EXPECT_EQ(fileSizeText(size.bytes), size.english) << size.bytes;
    }
    EXPECT_EQ(decimalText(1234.56, 1), "1,234.6");
    EXPECT_EQ(decimalText(0.05, 2), "0.05");
    EXPECT_EQ(catalogueCountText(912737, 1000525), "912,737 maps of 1,000,525");
    EXPECT_EQ(catalogueCountText(1, 1), "1 map of 1");
}

// Each catalogue puts the counts in its language's form into its own words, with its plural.
// A language whose catalogue this build does not have is left out.
TEST(NumberFormsTest, EveryCatalogueWritesTheCountsInItsForm) {
    int catalogues = 0;
    for (const char* language : {"de", "es", "pt_BR", "pl", "ru", "zh_CN", "ko"}) {
        LanguageGuard guard(language);
        if (!guard.used()) {
            continue;
        }
        ++catalogues;
        const std::string many = catalogueCountText(912737, 1000525);
        EXPECT_NE(many.find(groupedNumber(912737, language)), std::string::npos)
            << language << ": " << many;
        EXPECT_NE(many.find(groupedNumber(1000525, language)), std::string::npos)
            << language << ": " << many;
        EXPECT_EQ(many.find("cartes"), std::string::npos) << language << ": " << many;
    }
    if (catalogues == 0) {
        GTEST_SKIP() << "this build has no catalogue but English";
    }
}

} // namespace
} // namespace tolvane::test
