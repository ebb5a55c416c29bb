#include "app/fact_names.h"
#include "platform/i18n.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

TEST(FactNames, AsTheWindowShowsThem) {
    EXPECT_EQ(tilesetName('L'), "Lordaeron (été)");
    EXPECT_EQ(tilesetName('J'), "Ruines de Dalaran");
    EXPECT_EQ(tilesetName('K'), "Citadelle noire");
    // Case counts in this direction: 'L' has a name, while 'l' and the null character give an
    // empty one.
    EXPECT_EQ(tilesetName('l'), "");
    EXPECT_EQ(tilesetName('\0'), "");
    EXPECT_EQ(formatVersionName(18), "jeu d'origine");
    EXPECT_EQ(formatVersionName(25), "extension");
    EXPECT_EQ(formatVersionName(28), "version 28");
    EXPECT_EQ(formatVersionName(31), "version 31");
}

TEST(FactNames, InEnglishFromTheCatalogue) {
    ASSERT_TRUE(useLanguage("en"));
    // The tileset's name stays French where programs read it (JSON); it is shown translated.
    EXPECT_EQ(tilesetName('N'), "Norfendre");
    // The French name itself is the key handed to translate.
    EXPECT_EQ(std::string(translate(tilesetName('N').data())), "Northrend");
    EXPECT_EQ(std::string(translate(tilesetName('L').data())), "Lordaeron Summer");
    EXPECT_EQ(formatVersionName(18), "original game");
    EXPECT_EQ(formatVersionName(25), "expansion");
    EXPECT_EQ(formatVersionName(28), "version 28");
    useLanguage("fr");
}

} // namespace
} // namespace tolvane
