#include "mapinfo/lobby_facts.h"
#include "presentation/catalogue_view.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tolvane::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

CatalogueRow sampleRow() {
    CatalogueRow row;
    row.folder = "/maps/caf\xE9"; // not UTF-8 on disk
    row.fileName = "duel.w3x";
    row.facts.texts[InfoMapName] = "Duel";
    row.facts.texts[InfoAuthor] = "Zoé";
    row.facts.tileset = "W";
    row.facts.playableWidth = 96;
    row.facts.playableHeight = 64;
    row.facts.maxPlayers = 4;
    row.facts.formatVersion = 25;
    row.facts.lobby = true;
    row.facts.layout = "2v2";
    row.facts.computerSlots = 2;
    row.facts.leastVersion = gameVersionKey({1, 31, 0, 0});
    row.facts.script = "lua";
    row.copies = 3;
    row.size = 3 * 1024 * 1024 / 2;
    row.mtimeNs = 0;
    row.facts.problems = {"war3map.wts: damaged", "war3map.mmp: missing"};
    row.rating = 3;
    row.tags = {"duel", "hiver, nuit"};
    return row;
}

TEST(CatalogueViewTest, EachCellShowsItsFactAsTheWindowNamesIt) {
    const CatalogueRow row = sampleRow();
    const std::vector<std::pair<CatalogueColumn, std::string>> cells = {
        {CatalogueColumn::Name, "Duel"},
        {CatalogueColumn::FileName, "duel.w3x"},
        {CatalogueColumn::Author, "Zoé"},
        {CatalogueColumn::Players, "4"},
        {CatalogueColumn::Teams, "2v2 + 2 ordinateurs"},
        {CatalogueColumn::Size, "96 x 64"},
        {CatalogueColumn::Tileset, "Lordaeron (hiver)"},
        {CatalogueColumn::Version, "The Frozen Throne"},
        {CatalogueColumn::LeastVersion, "1.31"},
        {CatalogueColumn::Script, "Lua"},
        {CatalogueColumn::Copies, "3"},
        {CatalogueColumn::CopiesSpace, "3,0 Mo"},
        {CatalogueColumn::Problems, "2 problèmes"},
        {CatalogueColumn::Rating, "★★★"},
        {CatalogueColumn::Tags, "duel\nhiver, nuit"},
        {CatalogueColumn::Folder, "/maps/caf\xEF\xBF\xBD"},
        {CatalogueColumn::FileSize, "1,5 Mo"},
    };
    for (const auto& [column, text] : cells) {
        EXPECT_EQ(catalogueCell(row, column), text) << static_cast<int>(column);
    }
    // One file of a content is no copy; unknown facts show empty, and an empty file its size.
    const CatalogueRow unknown;
    for (size_t column = 0; column < CatalogueColumnCount; ++column) {
        const auto shown = static_cast<CatalogueColumn>(column);
        EXPECT_EQ(catalogueCell(unknown, shown),
                  shown == CatalogueColumn::FileSize ? "0 octet" : "")
            << column;
    }
    CatalogueRow oneProblem;
    oneProblem.facts.problems = {"war3map.w3i: missing"};
    EXPECT_EQ(catalogueCell(oneProblem, CatalogueColumn::Problems), "1 problème");
    EXPECT_EQ(columnInfo(CatalogueColumn::Tileset).title, "Décor");
    EXPECT_EQ(columnInfo(CatalogueColumn::Version).title, "Format");
    EXPECT_EQ(columnInfo(CatalogueColumn::Size).title, "Taille jouable");
}

TEST(CatalogueViewTest, TheFormatNamesItsGameAndSizesReadAsAPersonReadsThem) {
    const std::vector<std::pair<uint32_t, std::string>> games = {
        {18, "Reign of Chaos"}, {25, "The Frozen Throne"},
        {26, "1.31"},           {28, "1.31"},
        {29, "1.32"},           {31, "1.32"},
        {32, "Reforged"},       {33, "Reforged"},
        {24, "version 24"},     {34, "version 34"},
    };
    for (const auto& [version, game] : games) {
        CatalogueRow row;
        row.facts.formatVersion = version;
        EXPECT_EQ(catalogueCell(row, CatalogueColumn::Version), game) << version;
    }
    const std::vector<std::pair<int64_t, std::string>> sizes = {
        {1, "1 octet"},
        {1023, "1\u202F023 octets"},
        {1024, "1,0 Ko"},
        {1536, "1,5 Ko"},
        {1024 * 1024 - 1, "1,0 Mo"}, // 1023.999 Ko rounds to the next unit
        {5 * 1024 * 1024 + 300 * 1024, "5,3 Mo"},
        {int64_t{3} * 1024 * 1024 * 1024, "3,0 Go"},
        {int64_t{5000} * 1024 * 1024 * 1024, "5\u202F000,0 Go"},
    };
    for (const auto& [bytes, text] : sizes) {
        EXPECT_EQ(byteSizeText(bytes), text) << bytes;
    }
    EXPECT_EQ(copiesSpaceText(0), "");
    EXPECT_EQ(copiesSpaceText(2048), "copies : 2,0 Ko en trop");
}

TEST(CatalogueViewTest, TheCopiesTooltipCountsThemAndNamesEachFolderOnce) {
    const auto copy = [](const std::string& folder) {
        CatalogueRow row;
        row.folder = folder;
        row.size = 2048;
        return row;
    };
    EXPECT_EQ(copiesTooltipText({copy("/m/b"), copy("/m/a"), copy("/m/b")}),
              "3 copies, 4,0 Ko en trop\n/m/a\n/m/b (2)");
    EXPECT_EQ(copiesTooltipText({}), "");
}

TEST(CatalogueViewTest, FiltersMakeTheFindAndTheSortedColumnItsOrder) {
    CatalogueFilters filters;
    filters.text = "duel";
    filters.players = {2, 4};
    filters.tileset = "W";
    filters.tag = "hiver";
    filters.copiesOnly = true;
    filters.problemsOnly = true;
    filters.sortColumn = CatalogueColumn::Size;
    filters.descending = true;
    const CatalogueQuery query = catalogueQueryOf(filters);
    EXPECT_EQ(query.text, "duel");
    EXPECT_EQ(query.minPlayers, 2u);
    EXPECT_EQ(query.maxPlayers, 4u);
    EXPECT_EQ(query.tileset, "W");
    EXPECT_EQ(query.tag, "hiver");
    EXPECT_TRUE(query.copiesOnly);
    EXPECT_TRUE(query.problemsOnly);
    EXPECT_EQ(query.sort, CatalogueSort::PlayableArea);
    EXPECT_TRUE(query.descending);
    // Every match, no cap; by relevance until a column is chosen.
    EXPECT_FALSE(query.limit);
    EXPECT_EQ(catalogueQueryOf({}).sort, CatalogueSort::Relevance);
    EXPECT_FALSE(catalogueQueryOf({}).minPlayers);
}

TEST(CatalogueViewTest, TheLobbysFiltersAndThePlayableOnesOnlyWithAKnownGame) {
    CatalogueFilters filters;
    filters.layout = "5v5";
    filters.script = "lua";
    filters.playableOnly = true;
    // No game whose version is known: nothing is claimed playable, nothing filtered by it.
    CatalogueQuery query = catalogueQueryOf(filters);
    EXPECT_EQ(query.layout, "5v5");
    EXPECT_EQ(query.script, "lua");
    EXPECT_FALSE(query.playableWith);
    filters.game = GameVersion{1, 26, 0, 6401};
    query = catalogueQueryOf(filters);
    ASSERT_TRUE(query.playableWith);
    EXPECT_EQ(*query.playableWith, gameVersionKey({1, 26, 0, 6401}));
    filters.playableOnly = false;
    EXPECT_FALSE(catalogueQueryOf(filters).playableWith);
    filters.sortColumn = CatalogueColumn::Teams;
    EXPECT_EQ(catalogueQueryOf(filters).sort, CatalogueSort::Layout);
}

TEST(CatalogueViewTest, PlayersAreANumberARangeOrAMinimum) {
    struct Case {
        std::string text;
        std::optional<uint32_t> min;
        std::optional<uint32_t> max;
    };
    const std::vector<Case> accepted = {
        {"", std::nullopt, std::nullopt},
        {"  ", std::nullopt, std::nullopt},
        {"4", 4, 4},
        {" 2 - 4 ", 2, 4},
        {"8+", 8, std::nullopt},
        {"24", 24, 24},
        {"3-3", 3, 3},
        {"0", 0, 0},
        {"25 +", 25, std::nullopt},
        {"0-4294967295", 0, 4294967295u},
    };
    for (const Case& c : accepted) {
        const std::optional<PlayersRange> range = parsePlayersFilter(c.text);
        ASSERT_TRUE(range) << c.text;
        EXPECT_EQ(range->min, c.min) << c.text;
        EXPECT_EQ(range->max, c.max) << c.text;
    }
    for (const std::string text : {"4-2", "-1", "1--2", "+8", "8++", "2-", "-4", "x", "4294967300",
                                   "2 4", "3.5", "04", "2-010"}) {
        EXPECT_FALSE(parsePlayersFilter(text)) << text;
    }
}

TEST(CatalogueViewTest, CountsTakeTheFrenchPlural) {
    EXPECT_EQ(catalogueCountText(0, 12), "0 carte sur 12");
    EXPECT_EQ(catalogueCountText(1, 12), "1 carte sur 12");
    EXPECT_EQ(catalogueCountText(1475, 1475), "1\u202f475 cartes sur 1\u202f475");
    IndexReport report;
    report.read = 1;
    report.unchanged = 0;
    report.removed = 2;
    report.withProblems = 1;
    EXPECT_EQ(indexReportText(report), "1 carte lue, 0 inchangée, 2 retirées, 1 avec problèmes");
}

TEST(CatalogueViewTest, AFailureNamesItsReasonInFrench) {
    EXPECT_EQ(catalogueFailureText(CatalogueError("database is locked", CatalogueFailure::Busy)),
              "le catalogue est occupé par une autre opération ; réessayez dans un instant");
    EXPECT_EQ(catalogueFailureText(CatalogueError("x", CatalogueFailure::ReadOnly)),
              "le catalogue est en lecture seule");
    EXPECT_EQ(catalogueFailureText(CatalogueError("x", CatalogueFailure::Full)),
              "le disque du catalogue est plein");
    EXPECT_EQ(catalogueFailureText(
                  CatalogueError("le catalogue « c.db » ne peut pas servir : erreur d'E/S")),
              "le catalogue « c.db » ne peut pas servir : erreur d'E/S");
}

TEST(CatalogueViewTest, TagsAreTypedOnePerLineAndMayHoldCommas) {
    EXPECT_THAT(parseTags(" duel \n\n  hiver, de nuit\r\n  \nété"),
                ElementsAre("duel", "hiver, de nuit", "été"));
    EXPECT_THAT(parseTags(" \n\r\n "), IsEmpty());
    // What a cell shows is typed back into the same tags.
    CatalogueRow row;
    row.tags = {"a, b", "c"};
    EXPECT_THAT(parseTags(catalogueCell(row, CatalogueColumn::Tags)), ElementsAre("a, b", "c"));
}

// A file name that is no UTF-8 shows its stray byte written out, as the panes show it, never as a
// U+FFFD that another name could show too.
TEST(CatalogueViewTest, AFileNameThatIsNoUtf8ShowsItsByteAsThePanesDo) {
    CatalogueRow row;
    row.fileName = "Pl\xFCnder.w3m";
    EXPECT_EQ(catalogueCell(row, CatalogueColumn::FileName), "Pl\\xFCnder.w3m");
    row.fileName = "Plünder.w3m";
    EXPECT_EQ(catalogueCell(row, CatalogueColumn::FileName), "Plünder.w3m");
}

} // namespace
} // namespace tolvane::test
