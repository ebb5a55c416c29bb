#include "presentation/catalogue_view.h"
#include "presentation/summary_texts.h"
#include "tests/support/language_guard.h"

#include <gtest/gtest.h>

namespace tolvane::test {
namespace {

TEST(ConditionText, SaysHowAFileIsDamagedInEachLanguage) {
    const MapFileCondition cut{MapFileState::Cut, 60000, 955830, {}};
    const MapFileCondition cutUnknown{MapFileState::Cut, 1, 0, {}};
    const MapFileCondition empty{MapFileState::Empty, 0, 0, {}};
    const MapFileCondition other{MapFileState::NotArchive, 9, 0,
                                 "le fichier ne peut pas être ouvert"};
    EXPECT_EQ(conditionText(cut),
              "Carte endommagée — coupée : 60\u202f000 octets sur 955\u202f830");
    EXPECT_EQ(conditionText(cutUnknown), "Carte endommagée — coupée : 1 octet");
    EXPECT_EQ(conditionText(empty), "Carte endommagée — vide : 0 octet");
    EXPECT_EQ(conditionText(other), "Pas une carte : le fichier ne peut pas être ouvert");
    EXPECT_EQ(conditionText(MapFileCondition{}), "");
    EXPECT_EQ(conditionNote(cut), "Carte coupée");
    EXPECT_EQ(conditionNote(MapFileCondition{}), "");
    EXPECT_EQ(unplayableReason("/maps/x.w3x", empty),
              "La carte n'est pas lancée : « x.w3x » n'est pas une carte lisible (Carte "
              "endommagée — vide : 0 octet).");
    EXPECT_EQ(unplayableReason("/maps/x.w3x", MapFileCondition{}), "");

    LanguageGuard english("en");
    EXPECT_EQ(conditionText(cut), "Damaged map — cut short: 60,000 bytes of 955,830");
    EXPECT_EQ(groupedNumber(1234567), "1,234,567");
    EXPECT_EQ(groupedNumber(999), "999");
}

TEST(CatalogueMarksText, ShowsTheRatingAndTagsThatAreThere) {
    CatalogueRow row;
    EXPECT_EQ(catalogueMarksText(row), "");
    row.rating = 2;
    EXPECT_EQ(catalogueMarksText(row), "Note : ★★");
    row.tags = {"2v2, fast", "lan"};
    EXPECT_EQ(catalogueMarksText(row), "Note : ★★   Étiquettes : 2v2, fast · lan");
    row.rating = 0;
    EXPECT_EQ(catalogueMarksText(row), "Étiquettes : 2v2, fast · lan");
}

} // namespace
} // namespace tolvane::test
