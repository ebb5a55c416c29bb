#include "app/fact_names.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace tolvane
