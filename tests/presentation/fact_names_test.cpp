#include "platform/i18n.h"
#include "presentation/fact_names.h"
#include "tests/support/language_guard.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tolvane {
namespace {

TEST(FactNames, AsTheWindowShowsThem) {
    EXPECT_EQ(tilesetName('L'), "Lordaeron (été)");
    EXPECT_EQ(tilesetName('J'), "Ruines de Dalaran");
    EXPECT_EQ(tilesetName('K'), "Citadelle noire");
    EXPECT_EQ(tilesetName('l'), "");
    EXPECT_EQ(tilesetName('\0'), "");
    EXPECT_EQ(formatVersionName(18), "jeu d'origine");
    EXPECT_EQ(formatVersionName(25), "extension");
    EXPECT_EQ(formatVersionName(28), "version 28");
    EXPECT_EQ(formatVersionName(31), "version 31");
}

TEST(FactNames, AStoredTilesetIsShownByItsFirstLetterOrAsItIs) {
    const std::pair<std::string, std::string> cases[] = {
        {"N", "Norfendre"},
        {"NX", "Norfendre"},      // the first letter names it
        {"l", "l"},               // no tileset of the game: the letter itself
        {"\xe9", "\xef\xbf\xbd"}, // a stray byte shown as U+FFFD
        {"", ""},
    };
    for (const auto& [letters, shown] : cases) {
        EXPECT_EQ(shownTilesetName(letters), shown) << letters;
    }
}

TEST(FactNames, ATilesetIsNamedByItsLetterOrItsName) {
    const std::vector<std::pair<std::string, std::optional<char>>> cases = {
        {"W", 'W'},
        {"w", 'W'},
        {"Lordaeron (hiver)", 'W'},
        {"LORDAERON (HIVER)", 'W'},
        {"Cité", 'Y'},
        {"Q", 'Q'},
        {"Lordaeron", std::nullopt},
        {"", std::nullopt},
        {"7", std::nullopt},
        {"Northrend", std::nullopt},
    };
    for (const auto& [text, letter] : cases) {
        EXPECT_EQ(tilesetLetter(text), letter) << text;
    }
    // The name shown in the language in use is taken too.
    const test::LanguageGuard english("en");
    ASSERT_TRUE(english.used());
    EXPECT_EQ(tilesetLetter("northrend"), 'N');
}

TEST(FactNames, InEnglishFromTheCatalogue) {
    const test::LanguageGuard english("en");
    ASSERT_TRUE(english.used());
    // The tileset's name stays French where programs read it (JSON); it is shown translated.
    EXPECT_EQ(tilesetName('N'), "Norfendre");
    EXPECT_EQ(std::string(translate(tilesetName('N').data())), "Northrend");
    EXPECT_EQ(std::string(translate(tilesetName('L').data())), "Lordaeron Summer");
    EXPECT_EQ(formatVersionName(18), "original game");
    EXPECT_EQ(formatVersionName(25), "expansion");
    EXPECT_EQ(formatVersionName(28), "version 28");
}

} // namespace
} // namespace tolvane
