#include "app/catalogue_view.h"
#include "tests/app/shell_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tolvane::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

CatalogueRow sampleRow() {
    CatalogueRow row;
    row.folder = "/maps/caf\xE9"; // not UTF-8 on disk
    row.texts[InfoMapName] = "Duel";
    row.texts[InfoAuthor] = "Zoé";
    row.tileset = "W";
    row.playableWidth = 96;
    row.playableHeight = 64;
    row.maxPlayers = 4;
    row.formatVersion = 25;
    row.rating = 3;
    row.tags = {"duel", "hiver"};
    return row;
}

TEST(CatalogueViewTest, EachCellShowsItsFactAsTheWindowNamesIt) {
    const CatalogueRow row = sampleRow();
    const std::vector<std::pair<CatalogueColumn, std::string>> cells = {
        {CatalogueColumn::Name, "Duel"},
        {CatalogueColumn::Author, "Zoé"},
        {CatalogueColumn::Players, "4"},
        {CatalogueColumn::Size, "96 x 64"},
        {CatalogueColumn::Tileset, "Lordaeron (hiver)"},
        {CatalogueColumn::Version, "extension"},
        {CatalogueColumn::Rating, "★★★"},
        {CatalogueColumn::Tags, "duel, hiver"},
        {CatalogueColumn::Folder, "/maps/caf\xEF\xBF\xBD"},
    };
    for (const auto& [column, text] : cells) {
        EXPECT_EQ(catalogueCell(row, column), text) << static_cast<int>(column);
    }
    const CatalogueRow unknown;
    for (size_t column = 0; column < CatalogueColumnCount; ++column) {
        EXPECT_EQ(catalogueCell(unknown, static_cast<CatalogueColumn>(column)), "") << column;
    }
}

TEST(CatalogueViewTest, FiltersMakeTheFindAndTheSortedColumnItsOrder) {
    CatalogueFilters filters;
    filters.text = "duel";
    filters.players = 4;
    filters.tileset = "W";
    filters.tag = "hiver";
    filters.sortColumn = CatalogueColumn::Size;
    filters.descending = true;
    const CatalogueQuery query = catalogueQueryOf(filters);
    EXPECT_EQ(query.text, "duel");
    EXPECT_EQ(query.minPlayers, 4u);
    EXPECT_EQ(query.maxPlayers, 4u);
    EXPECT_EQ(query.tileset, "W");
    EXPECT_EQ(query.tag, "hiver");
    EXPECT_EQ(query.sort, CatalogueSort::PlayableArea);
    EXPECT_TRUE(query.descending);
    EXPECT_EQ(query.limit, CatalogueShownRows);
    EXPECT_FALSE(catalogueQueryOf({}).minPlayers);
}

TEST(CatalogueViewTest, TagsAreTypedSeparatedByCommas) {
    EXPECT_THAT(parseTags(" duel ,  hiver de nuit,,  "), ElementsAre("duel", "hiver de nuit"));
    EXPECT_THAT(parseTags(" , "), IsEmpty());
}

TEST_F(ShellTest, ACatalogueMapIsShownInTheUpperPaneSelected) {
    makeFile("maps/b/Two.w3x");
    // A second map in the same folder, so that selecting the right one is not a matter of there
    // being only one.
    makeFile("maps/b/One.w3x");
    start("");
    EXPECT_TRUE(revealMapInUpperPane(shell, path("maps/b/Two.w3x")));
    EXPECT_EQ(state.upperPane.folder, path("maps/b"));
    EXPECT_EQ(window.selectedText(IdUpperList), "Two.w3x");
    // A map whose folder is gone gives false and must leave the pane where the successful call put
    // it.
    EXPECT_FALSE(revealMapInUpperPane(shell, path("gone/Three.w3x")));
    EXPECT_EQ(state.upperPane.folder, path("maps/b"));
}

} // namespace
} // namespace tolvane::test
