#include "catalogue/words.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace tolvane::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(FoldedTextTest, CaseAndAccentsAsideWithUnicodeRules) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ÉTÉ", "ete"},        {"Été", "ete"},      {"été", "ete"},
        {"Straße", "strasse"}, {"ǅemal", "dzemal"}, {"e\xcc\x81t\xc3\xa9", "ete"},
        {"ﬁnal", "final"},     {"a,b", "a,b"},
    };
    for (const auto& [text, folded] : cases) {
        EXPECT_EQ(foldedText(text), folded) << text;
    }
}

TEST(FileNameSearchTextTest, WordsRunTogetherAreSplitAndTheNameKeptWhole) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"(4)LostTemple.w3x", "(4)LostTemple.w3x Lost Temple"},
        {"4LostTemple.w3x", "4LostTemple.w3x 4 Lost Temple LostTemple"},
        {"TD2Hero.w3m", "TD2Hero.w3m TD 2 Hero"},
        {"HTMLMapV2.w3x", "HTMLMapV2.w3x HTML Map V 2 HTMLMapV"},
        {"iceCrown_v1.3b.w3x", "iceCrown_v1.3b.w3x ice Crown v 1 3 b"},
        // Nothing to split: the name alone, and its extension is never split.
        {"lost temple.w3x", "lost temple.w3x"},
        {"Temple.w3x", "Temple.w3x"},
        {"DOTA.w3x", "DOTA.w3x"},
        // A case change after accents and marks; letters without case are never split.
        {"ÉtéÉternel.w3x", "ÉtéÉternel.w3x Été Éternel"},
        {"Cafe\xcc\x81Noir.w3x", "Cafe\xcc\x81Noir.w3x Cafe\xcc\x81 Noir"},
        {"東京2046.w3x", "東京2046.w3x 東京 2046"},
        {".hidden", ".hidden"},
        {"", ""},
    };
    for (const auto& [name, text] : cases) {
        EXPECT_EQ(fileNameSearchText(name), text) << name;
    }
}

TEST(NameWithoutVersionTest, SetsAsideVersionNumbersPunctuationAndCase) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Capture The Flag v1.3", "capture the flag"},
        {"capture the flag 2.0b", "capture the flag"},
        {"Capture the Flag Version 3", "capture the flag"},
        {"Mini TD v3.3B", "mini td"},
        {"Footmen 1v1", "footmen 1v1"},
        {"1.0", ""},
        // Punctuation and symbols beyond ASCII separate words as blanks do; letters beyond it
        // stay in their words.
        {"Map – v2", "map"},
        {"Héros « épiques » v1.2", "héros épiques"},
        {"Château…2.0", "château"},
    };
    for (const auto& [name, key] : cases) {
        EXPECT_EQ(nameWithoutVersion(name), key) << name;
    }
}

TEST(TagLinesTest, TagsAreOnePerLineTrimmedWithoutEmptyLines) {
    EXPECT_THAT(splitTags(" duel \n\n  hiver, de nuit\r\n\t\nété\rneige"),
                ElementsAre("duel", "hiver, de nuit", "été", "neige"));
    EXPECT_THAT(splitTags(" \n\r\n\t"), IsEmpty());
    const std::vector<std::string> tags = {"a, b", "c d", "é"};
    EXPECT_EQ(joinTags(tags), "a, b\nc d\né");
    EXPECT_EQ(splitTags(joinTags(tags)), tags);
}

} // namespace
} // namespace tolvane::test
