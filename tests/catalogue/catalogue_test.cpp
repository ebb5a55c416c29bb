#include "catalogue/catalogue.h"
#include "catalogue/catalogue_facts.h"
#include "catalogue/map_columns.h"
#include "catalogue/minimap_thumbnail.h"
#include "catalogue/relevance.h"
#include "catalogue/words.h"
#include "mapinfo/lobby_facts.h"
#include "tests/support/child_process.h"
#include "tests/support/environment_guard.h"
#include "tests/support/file_contents.h"
#include "tests/support/test_paths.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace tolvane::test {
namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::Optional;
using ::testing::UnorderedElementsAre;

TEST(FtsQueryTest, EveryWordBecomesAQuotedPrefixTerm) {
    // The quotes make FTS5 take words such as OR and NEAR literally, and the star after them turns
    // the word into a prefix. FTS5 requires all terms that stand side by side, so each further
    // word narrows the result.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"  ,;  ", ""},
        {"flag", "\"flag\"*"},
        {"Capture  flag", "\"Capture\"* \"flag\"*"},
        // FTS5 syntax in the user's text is only ever a separator.
        {"a\"b OR c* NEAR(d)", "\"a\"* \"b\"* \"OR\"* \"c\"* \"NEAR\"* \"d\"*"},
        {"col:word -x ^y", "\"col\"* \"word\"* \"x\"* \"y\"*"},
        {"héros", "\"héros\"*"},
        // Symbols, punctuation and bytes that are no UTF-8 only separate words: a text without
        // a letter or a digit is no condition.
        {"«", ""},
        {"*", ""},
        {"« » — … ©", ""},
        {"lost «", "\"lost\"*"},
        {"l'épée€2", "\"l\"* \"épée\"* \"2\"*"},
        {"bad\xff\xfeword", "\"bad\"* \"word\"*"},
        // A word given again, case and accents aside, counts once.
        {"flag Flag FLAG", "\"flag\"*"},
        {"Été été ETE ete", "\"Été\"*"},
    };
    for (const auto& [text, query] : cases) {
        EXPECT_EQ(ftsQueryOf(text), query) << text;
    }
}

TEST(FtsQueryTest, AQueryPastItsBoundsIsRefusedWithAMessage) {
    // w0, w1 and so on are distinct words, as many as the bound allows, so this text is just
    // within it.
    std::string words;
    for (size_t i = 0; i < MaxQueryWords; ++i) {
        words += "w" + std::to_string(i) + " ";
    }
    EXPECT_FALSE(queryTextProblem(words));
    // Repeats do not count: a long paste of one word is one word.
    std::string repeated;
    // Each repeat takes 5 bytes. With the bound at 1024 the loop stops at 204 repeats and 1020
    // bytes, the longest text of whole repeats that fits.
    while (repeated.size() + 5 <= MaxQueryBytes) {
        repeated += "flag ";
    }
    EXPECT_EQ(ftsQueryOf(repeated), "\"flag\"*");

    // "one" and "more" bring the 32 words to 34. queryTextProblem returns the message, while
    // ftsQueryOf throws for the same text.
    EXPECT_THAT(queryTextProblem(words + "one more"), Optional(HasSubstr("32 mots")));
    EXPECT_THROW(ftsQueryOf(words + "one more"), CatalogueQueryTooLong);
    EXPECT_THAT(queryTextProblem(std::string(MaxQueryBytes + 1, 'a')),
                Optional(HasSubstr("1024 octets")));
    // Blanks alone would give an empty query, but the length is still refused: the byte bound does
    // not depend on the words found.
    EXPECT_THROW(ftsQueryOf(std::string(MaxQueryBytes + 1, ' ')), CatalogueQueryTooLong);
}

// Derives the facts that queries sort and filter on from the number of players. With 12 players
// the size is 1012, the time 12 seconds and the format version 28; up to 6 players the version is
// 25. Only maps for exactly 4 players have a custom preview. Changing these rules changes what the
// query tests expect.
MapRecord record(const std::string& path, const std::string& name, uint32_t players,
                 const std::string& tileset, const std::string& hash) {
    MapRecord map;
    map.path = path;
    map.size = 1000 + players;
    map.mtimeNs = int64_t{players} * 1'000'000'000;
    map.hash = hash;
    map.facts.opened = true;
    map.facts.texts[InfoMapName] = name;
    map.facts.texts[InfoAuthor] = "Auteur de " + name;
    map.facts.tileset = tileset;
    map.facts.maxPlayers = players;
    map.facts.formatVersion = players > 6 ? 28 : 25;
    map.facts.customPreview = players == 4;
    return map;
}

// Five maps with known facts, tags and ratings.
class CatalogueQueryTest : public ::testing::Test {
  protected:
    CatalogueQueryTest() : catalogue((folder.path() / "c.sqlite").string()) {
        // One transaction for all the maps; without the commit below they would be rolled back
        // when it goes out of scope.
        Transaction transaction = catalogue.batch();
        catalogue.putMap(record("/m/a/Lordaeron Duel.w3x", "Duel à Lordaeron", 2, "L", "h1"));
        catalogue.putMap(record("/m/a/Four Corners.w3m", "Les Quatre Coins", 4, "L", "h2"));
        catalogue.putMap(record("/m/b/Snow.w3x", "Tempête de neige", 4, "W", "h3"));
        catalogue.putMap(record("/m/b/Big War.w3x", "Grande guerre", 12, "A", "h4"));
        MapRecord commented = record("/m/b/Ashen.w3x", "Vallée", 8, "B", "h5");
        commented.comment = "my favourite arena";
        catalogue.putMap(commented);
        transaction.commit();
        // Tags and ratings are given by content hash. "Favori" here and "favori" on the next line
        // are two spellings of one tag, which the tag tests rely on.
        catalogue.addTags("h2", {"Favori", "équipe"});
        catalogue.addTags("h3", {"favori"});
        catalogue.setRating("h2", 5);
        catalogue.setRating("h3", 3);
        catalogue.setRating("h4", 4);
    }

    // Keeps the order in which find returns the rows, so callers can check sorting as well as
    // filtering.
    std::vector<std::string> names(const CatalogueQuery& query) {
        std::vector<std::string> found;
        for (const CatalogueRow& row : catalogue.find(query)) {
            found.push_back(row.facts.texts[InfoMapName]);
        }
        return found;
    }

    // Declared before catalogue because members are built in this order and destroyed in reverse:
    // the folder must exist before the database is created in it and must outlive the open
    // connection.
    TempDir folder;
    Catalogue catalogue;
};

TEST_F(CatalogueQueryTest, EachFilterNarrowsAndTheyCombine) {
    struct Case {
        const char* what;
        CatalogueQuery query;
        std::vector<std::string> names; // by name, accents and case aside
    };
    // Starts from a default query, so a case shows only the fields that differ from "everything".
    const auto query = [](auto edit) {
        CatalogueQuery q;
        edit(q);
        return q;
    };
    const std::vector<Case> cases = {
        {"everything",
         {},
         {"Duel à Lordaeron", "Grande guerre", "Les Quatre Coins", "Tempête de neige", "Vallée"}},
        {"words in any order, prefixes, no accents or case",
         query([](auto& q) { q.text = "LORD duel"; }),
         {"Duel à Lordaeron"}},
        {"accented text found without accents",
         query([](auto& q) { q.text = "tempete"; }),
         {"Tempête de neige"}},
        {"accents of the query ignored", query([](auto& q) { q.text = "VALLÉÉ"; }), {"Vallée"}},
        {"a word of the file name",
         query([](auto& q) { q.text = "corners"; }),
         {"Les Quatre Coins"}},
        {"a word of the comment", query([](auto& q) { q.text = "favourite"; }), {"Vallée"}},
        {"a word of the author",
         query([](auto& q) { q.text = "auteur grande"; }),
         {"Grande guerre"}},
        {"players exactly",
         query([](auto& q) { q.minPlayers = q.maxPlayers = 4; }),
         {"Les Quatre Coins", "Tempête de neige"}},
        {"players range",
         query([](auto& q) {
             // Both ends are included: 8 players is in, while the maps for 2 and 12 fall outside.
             q.minPlayers = 3;
             q.maxPlayers = 8;
         }),
         {"Les Quatre Coins", "Tempête de neige", "Vallée"}},
        {"tileset",
         query([](auto& q) { q.tileset = "L"; }),
         {"Duel à Lordaeron", "Les Quatre Coins"}},
        {"format version",
         query([](auto& q) { q.formatVersion = 28; }),
         {"Grande guerre", "Vallée"}},
        {"tag, case aside",
         query([](auto& q) { q.tag = "FAVORI"; }),
         {"Les Quatre Coins", "Tempête de neige"}},
        {"minimum rating",
         query([](auto& q) { q.minRating = 4; }),
         {"Grande guerre", "Les Quatre Coins"}},
        {"custom preview",
         query([](auto& q) { q.customPreviewOnly = true; }),
         {"Les Quatre Coins", "Tempête de neige"}},
        {"folder",
         query([](auto& q) { q.folder = "/m/a"; }),
         {"Duel à Lordaeron", "Les Quatre Coins"}},
        {"all combined",
         query([](auto& q) {
             // Each of these filters alone lets Four Corners through, so a wrong combination shows
             // as a missing row.
             q.text = "quatre";
             q.minPlayers = q.maxPlayers = 4;
             q.tileset = "L";
             q.tag = "équipe";
             q.minRating = 5;
             q.customPreviewOnly = true;
         }),
         {"Les Quatre Coins"}},
        {"one filter failing",
         query([](auto& q) {
             // The word fits Four Corners and the tileset fits Snow, but no single map has both.
             q.text = "quatre";
             q.tileset = "W";
         }),
         {}},
    };
    for (const Case& c : cases) {
        // Compares ordered lists, so the default order by name is checked along with the filters.
        EXPECT_EQ(names(c.query), c.names) << c.what;
    }
}

TEST_F(CatalogueQueryTest, TheLobbysFactsAreFoundByLayoutScriptAndTheGameThatLoadsThem) {
    const auto lobbyMap = [](const std::string& path, const std::string& name, uint32_t users,
                             const std::string& layout, uint32_t computers, GameVersion least,
                             const std::string& script) {
        MapRecord map = record(path, name, users, "L", "lobby " + name);
        map.facts.lobby = true;
        map.facts.layout = layout;
        map.facts.computerSlots = computers;
        map.facts.leastVersion = gameVersionKey(least);
        map.facts.leastVersionCause = "format";
        map.facts.script = script;
        return map;
    };
    Transaction transaction = catalogue.batch();
    catalogue.putMap(lobbyMap("/m/c/ctf.w3x", "CTF", 10, "5v5", 2, {1, 7, 0, 0}, ""));
    catalogue.putMap(lobbyMap("/m/c/dota.w3x", "Dota", 10, "5v5", 0, {1, 32, 0, 0}, "lua"));
    catalogue.putMap(lobbyMap("/m/c/td.w3x", "TD", 10, "coop-10", 1, {2, 0, 3, 0}, "jass"));
    catalogue.putMap(lobbyMap("/m/c/duel.w3x", "Duel", 2, "1v1", 0, {1, 0, 0, 0}, "jass"));
    transaction.commit();

    CatalogueQuery query;
    query.layout = "5v5";
    EXPECT_THAT(names(query), ElementsAre("CTF", "Dota")); // whatever their computers
    query = {};
    query.script = "lua";
    EXPECT_THAT(names(query), ElementsAre("Dota"));
    query = {};
    // A 1.26 game loads the maps of 1.00 and 1.07; the five maps of the fixture, whose least
    // version is not known, are not claimed.
    query.playableWith = gameVersionKey({1, 26, 0, 6401});
    EXPECT_THAT(names(query), ElementsAre("CTF", "Duel"));
    query.playableWith = gameVersionKey({1, 32, 0, 0});
    EXPECT_THAT(names(query), ElementsAre("CTF", "Dota", "Duel"));
    query.sort = CatalogueSort::LeastVersion;
    query.playableWith.reset();
    query.layout = "";
    query.folder = "/m/c";
    EXPECT_THAT(names(query), ElementsAre("Duel", "CTF", "Dota", "TD"));
    query.sort = CatalogueSort::Layout;
    EXPECT_THAT(names(query), ElementsAre("Duel", "CTF", "Dota", "TD"));
    // By their users, then as text.
    EXPECT_THAT(catalogue.allLayouts(), ElementsAre("1v1", "5v5", "coop-10"));
}

TEST_F(CatalogueQueryTest, SortsByEachKey) {
    CatalogueQuery query;
    query.sort = CatalogueSort::Players;
    // The two maps for 4 players tie and are put in name order.
    EXPECT_THAT(names(query), ElementsAre("Duel à Lordaeron", "Les Quatre Coins",
                                          "Tempête de neige", "Vallée", "Grande guerre"));
    query.sort = CatalogueSort::Rating;
    // Only the rating is reversed: 5, 4, 3, then the two maps without a rating, which still follow
    // each other by ascending name.
    query.descending = true;
    EXPECT_THAT(names(query), ElementsAre("Les Quatre Coins", "Grande guerre", "Tempête de neige",
                                          "Duel à Lordaeron", "Vallée"));
    // descending is still set, so the newest come first. The times grow with the players, which
    // puts the maps for 12 and 8 in front, and the limit cuts the rest.
    query.sort = CatalogueSort::Date;
    query.limit = 2;
    EXPECT_THAT(names(query), ElementsAre("Grande guerre", "Vallée"));
}

TEST_F(CatalogueQueryTest, RowsCarryTagsRatingAndFacts) {
    const std::optional<CatalogueRow> row = catalogue.mapAt("/m/a/Four Corners.w3m");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->folder, "/m/a");
    EXPECT_EQ(row->fileName, "Four Corners.w3m");
    EXPECT_THAT(row->tags, ElementsAre("Favori", "équipe"));
    EXPECT_EQ(row->rating, 5);
    EXPECT_EQ(row->facts.maxPlayers, 4u);

    // Takes "Favori" off this map by its other spelling. The map with h3 keeps its own "favori",
    // which is why allTags still lists the tag below.
    catalogue.removeTags("h2", {"favori"});
    // 0 takes the rating away. The highest rating is 5, so 6 throws.
    catalogue.setRating("h2", 0);
    const std::optional<CatalogueRow> changed = catalogue.mapAt("/m/a/Four Corners.w3m");
    EXPECT_THAT(changed->tags, ElementsAre("équipe"));
    EXPECT_EQ(changed->rating, 0);
    EXPECT_THROW(catalogue.setRating("h2", 6), CatalogueError);
    EXPECT_THAT(catalogue.allTags(), ElementsAre("favori", "équipe"));
}

TEST_F(CatalogueQueryTest, PathsAreKeptAsBytes) {
    const std::string path = "/m/c/caf\xE9-\xFF.w3x"; // Latin-1 bytes, not UTF-8
    catalogue.putMap(record(path, "Bytes", 2, "L", "h6"));
    const std::optional<CatalogueRow> row = catalogue.mapAt(path);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->path, path);
    EXPECT_EQ(row->folder, "/m/c");
    // The file name is meant as text, so each byte that is not UTF-8 becomes the replacement
    // character EF BF BD. The path keeps its bytes, since the file could not be found by an
    // altered one.
    EXPECT_EQ(row->fileName, "caf\xEF\xBF\xBD-\xEF\xBF\xBD.w3x");
    EXPECT_EQ(catalogue.filesUnder("/m/c").count(path), 1u);
    EXPECT_THAT(catalogue.filesUnder("/m/a"), ::testing::SizeIs(2));
    // Subfolders are included: the five maps of the fixture and the one added here.
    EXPECT_THAT(catalogue.filesUnder("/m"), ::testing::SizeIs(6));
}

TEST_F(CatalogueQueryTest, DuplicatesBySameContentAndByVersion) {
    // The same hash as Snow under another path: a copy of its content.
    catalogue.putMap(record("/m/c/Copy of Snow.w3x", "Tempête de neige", 4, "W", "h3"));
    // Another hash, but without its version the name gives the same key as "Grande guerre".
    catalogue.putMap(record("/m/c/Big War v2.w3x", "Grande guerre v2.1", 12, "A", "h7"));
    const std::vector<DuplicateGroup> same = catalogue.sameContent();
    ASSERT_EQ(same.size(), 1u);
    EXPECT_EQ(same[0].key, "h3");
    ASSERT_EQ(same[0].maps.size(), 2u);
    EXPECT_EQ(same[0].maps[0].path, "/m/b/Snow.w3x");
    EXPECT_EQ(same[0].maps[1].path, "/m/c/Copy of Snow.w3x");

    // Two files of one content are not versions of each other.
    const std::vector<DuplicateGroup> versions = catalogue.versionsOfOneMap();
    ASSERT_EQ(versions.size(), 1u);
    EXPECT_EQ(versions[0].key, "grande guerre");
    // The two copies of Snow share a name key as well but form no group here, because they have a
    // single content between them.
    EXPECT_EQ(versions[0].maps.size(), 2u);
}

TEST_F(CatalogueQueryTest, CopiesAndProblemsAreCountedAndFiltered) {
    catalogue.putMap(record("/m/c/Copy of Snow.w3x", "Tempête de neige", 4, "W", "h3"));
    MapRecord damaged = record("/m/c/Broken.w3x", "Cassée", 2, "L", "h8");
    damaged.facts.problems = {"war3map.w3i: damaged"};
    catalogue.putMap(damaged);
    // Unreadable maps have no content to share.
    catalogue.putMap(record("/m/c/Unreadable1.w3x", "", 0, "", ""));
    catalogue.putMap(record("/m/c/Unreadable2.w3x", "", 0, "", ""));
    EXPECT_EQ(catalogue.mapAt("/m/b/Snow.w3x")->copies, 2);
    EXPECT_EQ(catalogue.mapAt("/m/a/Four Corners.w3m")->copies, 1);
    EXPECT_EQ(catalogue.mapAt("/m/c/Unreadable1.w3x")->copies, 1);

    // Files that are no map (two empty ones) share their bytes, yet are nobody's copies.
    for (const char* path : {"/m/c/Empty1.w3x", "/m/c/Empty2.w3x"}) {
        MapRecord empty = record(path, "", 0, "", "he");
        empty.facts.opened = false;
        catalogue.putMap(empty);
    }
    EXPECT_EQ(catalogue.mapAt("/m/c/Empty1.w3x")->copies, 1);

    CatalogueQuery copies;
    copies.copiesOnly = true;
    EXPECT_THAT(names(copies), ElementsAre("Tempête de neige", "Tempête de neige"));
    ASSERT_EQ(catalogue.sameContent().size(), 1u);
    EXPECT_EQ(catalogue.sameContent()[0].key, "h3");
    CatalogueQuery problems;
    problems.problemsOnly = true;
    EXPECT_THAT(names(problems), ElementsAre("Cassée"));

    // The count follows the copies as they come, change, move and go.
    const auto snowCopies = [&] { return catalogue.mapAt("/m/b/Snow.w3x")->copies; };
    catalogue.putMap(record("/m/c/Copy of Snow.w3x", "Autre", 4, "W", "h9"));
    EXPECT_EQ(snowCopies(), 1);
    EXPECT_THAT(catalogue.sameContent(), IsEmpty());
    catalogue.putMap(record("/m/d/Third.w3x", "Tempête de neige", 4, "W", "h3"));
    catalogue.putMap(record("/m/d/Fourth.w3x", "Tempête de neige", 4, "W", "h3"));
    EXPECT_EQ(snowCopies(), 3);
    catalogue.moveUnder("/m/d", "/m/e");
    EXPECT_EQ(catalogue.removeUnder("/m/e/Third.w3x"), 1u);
    EXPECT_EQ(snowCopies(), 2);
    EXPECT_EQ(catalogue.mapAt("/m/e/Fourth.w3x")->copies, 2);
}

TEST_F(CatalogueQueryTest, RowsAreReadByIdInTheOrderAsked) {
    CatalogueQuery query;
    query.sort = CatalogueSort::Players;
    const std::vector<int64_t> ids = catalogue.findIds(query);
    ASSERT_EQ(ids.size(), 5u);
    // The ids are in order of players, so this asks for the map for 12 players, the one for 2, an
    // id that does not exist and the second of those for 4. The unknown id is left out and the
    // others keep the order asked.
    const std::vector<int64_t> asked = {ids[4], ids[0], 999'999, ids[2]};
    const std::vector<CatalogueRow> rows = catalogue.rowsWithIds(asked);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].facts.texts[InfoMapName], "Grande guerre");
    EXPECT_EQ(rows[1].facts.texts[InfoMapName], "Duel à Lordaeron");
    EXPECT_EQ(rows[2].facts.texts[InfoMapName], "Tempête de neige");
}

// Each map matches "dark hero" in one column only.
TEST(CatalogueRankingTest, MatchesComeByTheColumnTheyMatchInThenByName) {
    TempDir folder;
    Catalogue catalogue((folder.path() / "c.sqlite").string());
    // A negative text puts the words in the comment; otherwise text is the index of the info text
    // that receives them. The file name doubles as the hash, so each map has a content of its own.
    const auto add = [&](const std::string& file, const std::string& name,
                         const std::string& author, int text, const std::string& words) {
        MapRecord map;
        map.path = "/m/" + file;
        map.hash = file;
        map.facts.texts[InfoMapName] = name;
        map.facts.texts[InfoAuthor] = author;
        if (text >= 0) {
            map.facts.texts[static_cast<size_t>(text)] = words;
        } else {
            map.comment = words;
        }
        catalogue.putMap(map);
    };
    add("a.w3x", "Aab", "Someone", -1, "dark hero");
    add("b.w3x", "Aaa", "Someone", InfoDescription, "dark hero");
    // Both words match as prefixes only, "dark" in Darkfox and "hero" in Heroes.
    add("c.w3x", "Abc", "Darkfox Heroes", InfoDescription, "");
    add("dark_hero.w3x", "Xenon", "Someone", InfoDescription, "");
    add("e.w3x", "Dark Hero II", "Someone", InfoDescription, "");
    add("f.w3x", "Dark Hero Arena", "Someone", InfoDescription, "");
    add("g.w3x", "Zorn", "Someone", InfoLoadingTitle, "the dark hero");
    // Lacks "hero". As all words are required, this map must not appear at all.
    add("h.w3x", "Nothing here", "Someone", InfoDescription, "dark only");

    CatalogueQuery query;
    query.text = "dark hero";
    query.sort = CatalogueSort::Relevance;
    std::vector<std::string> found;
    for (const CatalogueRow& row : catalogue.find(query)) {
        found.push_back(row.facts.texts[InfoMapName]);
    }
    // The columns rank as map name, file name, author, loading title, description and comment. The
    // names are picked against that order: "Aaa" would come first by name but is sixth here. The
    // two matches in the map name tie and go by name.
    EXPECT_THAT(found, ElementsAre("Dark Hero Arena", "Dark Hero II", "Xenon", "Abc", "Zorn", "Aaa",
                                   "Aab"));
    // Without words, relevance is the name order.
    query.text.clear();
    EXPECT_EQ(catalogue.find(query).front().facts.texts[InfoMapName], "Aaa");
    // A column chosen by the user still orders the matches.
    query.text = "dark hero";
    query.sort = CatalogueSort::FileName;
    // This is the map that matched in its comment and came last by relevance, so the chosen column
    // clearly decides.
    EXPECT_EQ(catalogue.find(query).front().fileName, "a.w3x");
}

// 3000 maps over a vocabulary of a dozen words, so that one word matches most of them, many
// share a score and a name, and some texts run past a hundred words.
class BroadRankingTest : public ::testing::Test {
  protected:
    // Words share their beginnings, so a single letter matches several of them, and "hero" is
    // itself a prefix of "heron". The accented ones check that folding gives the same matches on
    // both sides.
    static constexpr std::array<const char*, 12> Words = {"dark",  "dawn",    "hero",  "heron",
                                                          "keep",  "kingdom", "river", "rift",
                                                          "stone", "storm",   "été",   "étoile"};

    BroadRankingTest() : path((folder.path() / "c.sqlite").string()), catalogue(path) {
        Transaction transaction = catalogue.batch();
        for (int i = 0; i < 3000; ++i) {
            MapRecord map;
            map.path = "/m/f" + std::to_string(i % 7) + "/map" + std::to_string(i) + ".w3x";
            map.hash = "h" + std::to_string(i);
            // One or two words from a dozen make equal names frequent among 3000 maps, so that
            // many ties are left to the path.
            map.facts.texts[InfoMapName] = some(1 + i % 2);
            map.facts.texts[InfoAuthor] = some(1);
            // Each fiftieth description has 150 words and the others 6 to 10, so the rows matched
            // differ widely in length.
            map.facts.texts[InfoDescription] = some(i % 50 == 0 ? 150 : 6 + i % 5);
            map.facts.tileset = i % 3 == 0 ? "L" : "W";
            catalogue.putMap(map);
        }
        transaction.commit();
    }

    std::string some(int count) {
        std::string text;
        for (int i = 0; i < count; ++i) {
            // The generator has a fixed seed and its raw output is used, so the texts are the same
            // in each run. They depend on the order of the calls, so one more call changes all the
            // texts after it.
            text += (i == 0 ? "" : " ") + std::string(Words[random() % Words.size()]);
        }
        return text;
    }

    // The ids in SQL's own order, read through a connection of their own.
    std::vector<int64_t> sqlOrder(const std::string& text, const std::string& condition = "") {
        // condition is appended as it stands and has to begin with " AND". Ties go by name without
        // regard to case, then by path, which differs between files and so leaves nothing
        // undecided. Having its own connection, this does not see changes that are not yet
        // committed.
        Database db(path, DatabaseAccess::Read);
        Statement select(db, "SELECT m.id FROM maps_text JOIN maps m ON m.id = maps_text.rowid "
                             "WHERE maps_text MATCH :fts" +
                                 condition + " ORDER BY " + relevanceSql() +
                                 ", m.name COLLATE NOCASE, m.path");
        select.bindText(":fts", ftsQueryOf(text));
        std::vector<int64_t> ids;
        while (select.step()) {
            ids.push_back(select.integer(0));
        }
        return ids;
    }

    std::vector<int64_t> ranked(const std::string& text) {
        CatalogueQuery query;
        query.text = text;
        query.sort = CatalogueSort::Relevance;
        return catalogue.findIds(query);
    }

    std::mt19937 random{7};
    // path is made from folder, and catalogue from path, so these three must stay in this order.
    TempDir folder;
    std::string path;
    Catalogue catalogue;
};

TEST_F(BroadRankingTest, TheRankingOrdersAsSqlToTheLastTie) {
    // Broad enough for a find to be ranked by RelevanceRanking.
    EXPECT_GT(sqlOrder("d").size(), 2000u);
    Database db(path, DatabaseAccess::Read);
    RelevanceRanking ranking(db);
    for (const std::string text : {"d", "he", "dark", "s k", "e h r", "ete", "x"}) {
        SCOPED_TRACE(text);
        const ReadSnapshot snapshot(db);
        std::optional<FoundIds> ids = ranking.rank(ftsQueryOf(text), nullptr);
        ASSERT_TRUE(ids.has_value());
        EXPECT_EQ(std::move(*ids).all(), sqlOrder(text));
        EXPECT_EQ(ranked(text), sqlOrder(text));
    }
}

TEST_F(BroadRankingTest, FiltersAndLimitsApplyAsInSql) {
    CatalogueQuery query;
    query.text = "d";
    query.sort = CatalogueSort::Relevance;
    query.tileset = "L";
    // The tileset is kept out of the ranking's words and put into the SQL as an extra condition,
    // so both must drop the same rows and keep the order of the others.
    EXPECT_EQ(catalogue.findIds(query), sqlOrder("d", " AND m.tileset = 'L'"));
    query.tileset.clear();
    query.limit = 25;
    const std::vector<int64_t> all = sqlOrder("d");
    // A limit must give the start of the full order, not 25 matches picked before they are ranked.
    EXPECT_EQ(catalogue.findIds(query), std::vector<int64_t>(all.begin(), all.begin() + 25));
    // A negative limit means no limit.
    query.limit = -1;
    EXPECT_EQ(catalogue.findIds(query), all);
}

TEST_F(BroadRankingTest, ChangesByThisConnectionOrAnotherAreRankedAtOnce) {
    Database db(path, DatabaseAccess::Write);
    RelevanceRanking ranking(db);
    const auto rank = [&](const std::string& text) -> std::optional<std::vector<int64_t>> {
        const ReadSnapshot snapshot(db);
        std::optional<FoundIds> ids = ranking.rank(ftsQueryOf(text), nullptr);
        if (!ids) {
            return std::nullopt;
        }
        return std::move(*ids).all();
    };
    EXPECT_THAT(rank("r"), Optional(sqlOrder("r")));
    // By another connection: moves change the paths that order ties, renames and comments the
    // words and the sizes of the rows; new maps take new ids.
    EXPECT_EQ(catalogue.moveUnder("/m/f3", "/m/a"), 429u);
    for (int i = 0; i < 100; ++i) {
        const std::string map = std::to_string(i * 7 + 2);
        catalogue.moveUnder("/m/f2/map" + map + ".w3x", "/m/f2/river rift " + map + ".w3x");
    }
    for (int i = 0; i < 300; i += 3) {
        catalogue.setComment("/m/f1/map" + std::to_string(i * 7 + 1) + ".w3x", some(40));
    }
    Transaction transaction = catalogue.batch();
    for (int i = 0; i < 200; ++i) {
        MapRecord map;
        map.path = "/m/other/map" + std::to_string(i) + ".w3x";
        map.hash = "o" + std::to_string(i);
        map.facts.texts[InfoMapName] = some(3);
        catalogue.putMap(map);
    }
    catalogue.removeMap("/m/f0/map0.w3x");
    transaction.commit();
    const std::vector<int64_t> before = sqlOrder("r");
    EXPECT_THAT(rank("r"), Optional(before));
    // By the ranking's own connection: paths alone, which order the ties.
    Statement(db, "UPDATE maps SET path = CAST('/m/b' || path AS BLOB) "
                  "WHERE folder = CAST('/m/f4' AS BLOB)")
        .run();
    ASSERT_NE(sqlOrder("r"), before);
    EXPECT_THAT(rank("r"), Optional(sqlOrder("r")));
}

// Every read of a find's ids, whatever stretch it asks for first and however far the ids were
// ordered before, gives what the full order gives from the ranking itself and from the finds.
TEST_F(BroadRankingTest, ABoundedFindOrdersAsTheFullOrder) {
    struct Case {
        const char* text;
        const char* tileset; // narrows the find when not empty
    };
    // Broad words and narrow ones, given in and out of the order they are read in (the longest
    // first), one-letter words whose matches tie on their score by the hundred.
    const Case cases[] = {{"d", ""},      {"d", "L"},      {"he", ""},    {"d hero", ""},
                          {"hero d", ""}, {"s k", "W"},    {"e h r", ""}, {"keep dawn r", ""},
                          {"ete", ""},    {"kingdom", ""}, {"x", ""},     {"stone st", "L"}};
    Database db(path, DatabaseAccess::Read);
    RelevanceRanking ranking(db);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.tileset);
        const std::string condition =
            *c.tileset == '\0' ? "" : std::string(" AND m.tileset = '") + c.tileset + "'";
        const std::vector<int64_t> full = sqlOrder(c.text, condition);
        const auto stretch = [&](size_t first, size_t count) {
            first = std::min(first, full.size());
            return std::vector<int64_t>(
                full.begin() + static_cast<std::ptrdiff_t>(first),
                full.begin() + static_cast<std::ptrdiff_t>(std::min(full.size(), first + count)));
        };
        CatalogueQuery query;
        query.text = c.text;
        query.tileset = c.tileset;
        query.sort = CatalogueSort::Relevance;
        FoundIds found = catalogue.findMatches(query);
        ASSERT_EQ(found.size(), full.size());
        const std::span<const int64_t> page = found.slice(0, 128);
        EXPECT_EQ(std::vector<int64_t>(page.begin(), page.end()), stretch(0, 128));
        const std::span<const int64_t> last =
            found.slice(full.size() - std::min<size_t>(full.size(), 30), 100);
        EXPECT_EQ(std::vector<int64_t>(last.begin(), last.end()),
                  stretch(full.size() - std::min<size_t>(full.size(), 30), 100));
        EXPECT_EQ(std::move(found).all(), full);
        query.limit = 40;
        EXPECT_EQ(catalogue.findIds(query), stretch(0, 40));
        if (*c.tileset == '\0') {
            const ReadSnapshot snapshot(db);
            std::optional<FoundIds> ranked = ranking.rank(ftsQueryOf(c.text), nullptr);
            ASSERT_TRUE(ranked.has_value());
            const std::span<const int64_t> middle = ranked->slice(full.size() / 2, 64);
            EXPECT_EQ(std::vector<int64_t>(middle.begin(), middle.end()),
                      stretch(full.size() / 2, 64));
            EXPECT_EQ(std::move(*ranked).all(), full);
        }
    }
}

TEST_F(BroadRankingTest, AFindInsideABatchLeavesNothingOfItOnceRolledBack) {
    // Ranks once before the batch, so that there is an earlier result which the batch could spoil.
    EXPECT_EQ(ranked("s"), sqlOrder("s"));
    {
        Transaction batch = catalogue.batch();
        // The batch is never committed and is rolled back at the end of this block.
        catalogue.moveUnder("/m/f4", "/m/a");
        // The batch's own changes are read (the other connection does not see them yet).
        EXPECT_NE(ranked("s"), sqlOrder("s"));
    }
    // The order worked out inside the batch must not be kept: those paths never came to exist.
    EXPECT_EQ(ranked("s"), sqlOrder("s"));
}

// Ranked matches read in every manner: by pages, from far in, cut to a limit, looked up and
// taken out; many share a score, so that the order of their name places decides.
TEST(FoundIdsTest, EveryWayOfReadingGivesTheFullSortsOrder) {
    constexpr uint32_t Count = 20'000;
    std::mt19937 random(3);
    std::vector<RankedMatch> matches;
    for (uint32_t i = 0; i < Count; ++i) {
        // 7919 is prime to Count: the name places are a shuffle of 0 to Count - 1.
        matches.push_back({-double(random() % 7) / 3.0, (i * 7919) % Count, int64_t{i} + 1});
    }
    std::vector<RankedMatch> sorted = matches;
    std::sort(sorted.begin(), sorted.end(), [](const RankedMatch& a, const RankedMatch& b) {
        return a.score != b.score ? a.score < b.score : a.namePlace < b.namePlace;
    });
    std::vector<int64_t> full;
    for (const RankedMatch& match : sorted) {
        full.push_back(match.id);
    }
    const auto stretch = [&](size_t first, size_t count) {
        first = std::min<size_t>(first, Count);
        return std::vector<int64_t>(
            full.begin() + static_cast<std::ptrdiff_t>(first),
            full.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(Count, first + count)));
    };
    using Reads = std::vector<std::pair<size_t, size_t>>; // (first, count), in turn
    const Reads patterns[] = {
        {{0, 128}},
        {{0, 128}, {128, 128}, {256, 128}, {384, 2000}},
        {{19'900, 200}, {0, 5}},
        {{5000, 1}, {0, 10}, {4990, 20}},
        {{0, Count}},
        {{Count, 5}, {Count - 1, 5}},
        {{1023, 2}, {2047, 2}, {4095, 2}},
    };
    for (const Reads& reads : patterns) {
        for (const bool ranked : {true, false}) {
            FoundIds found = ranked ? FoundIds(matches) : FoundIds(full);
            for (const auto& [first, count] : reads) {
                SCOPED_TRACE(std::to_string(first) + "+" + std::to_string(count));
                const std::span<const int64_t> read = found.slice(first, count);
                EXPECT_EQ(std::vector<int64_t>(read.begin(), read.end()), stretch(first, count));
            }
            EXPECT_EQ(std::move(found).all(), full);
        }
    }
    // A limit after some pages were read, or before any; a lookup of places ordered and not.
    for (const size_t limit : {25u, 1500u, 3000u}) {
        for (const size_t readFirst : {0u, 128u, 2000u}) {
            FoundIds found(matches);
            found.slice(0, readFirst);
            found.truncate(limit);
            EXPECT_EQ(found.size(), limit);
            EXPECT_EQ(std::move(found).all(), stretch(0, limit));
        }
    }
    FoundIds found(matches);
    found.slice(0, 128);
    for (const size_t place : {5u, 1023u, 1024u, 12'345u, Count - 1}) {
        EXPECT_THAT(found.placeOf(full[place]), Optional(place));
    }
    EXPECT_EQ(found.placeOf(0), std::nullopt);
    found.erase(12'345);
    found.erase(3);
    std::vector<int64_t> left = full;
    left.erase(left.begin() + 12'345);
    left.erase(left.begin() + 3);
    EXPECT_EQ(found.size(), Count - 2);
    EXPECT_EQ(std::move(found).all(), left);
}

// Duplicates handed over a group at a time are the groups that the whole catalogue, read at
// once and grouped in memory, gives: by content for the maps that opened, by the name with its
// version set aside (in byte order, accents and case kept beyond ASCII) for those with a content.
TEST(CatalogueDuplicatesTest, GroupsHandedOverOneAtATimeAreTheWholeCataloguesGroups) {
    TempDir folder;
    Catalogue catalogue((folder.path() / "c.sqlite").string());
    static constexpr std::array<const char*, 9> Names = {
        "Arena", "arena", "Été", "été", "Zoo", "42", "Forêt sombre", "Capture the Flag", "Ünder"};
    {
        Transaction transaction = catalogue.batch();
        for (int i = 0; i < 600; ++i) {
            MapRecord map;
            map.path = "/m/f" + std::to_string(i % 11) + "/map" + std::to_string(i) + ".w3x";
            map.hash = i % 17 == 0  ? std::string()
                       : i % 3 == 0 ? "c" + std::to_string(i / 3 % 40)
                                    : "h" + std::to_string(i);
            map.facts.opened = i % 23 != 0;
            map.facts.texts[InfoMapName] =
                std::string(Names[static_cast<size_t>(i) % Names.size()]) +
                (i % 4 == 0 ? "" : " v1." + std::to_string(i % 5));
            catalogue.putMap(map);
        }
        transaction.commit();
    }
    using Groups = std::vector<std::pair<std::string, std::vector<std::string>>>;
    const auto shown = [](const std::vector<DuplicateGroup>& groups) {
        Groups keys;
        for (const DuplicateGroup& group : groups) {
            keys.push_back({group.key, {}});
            for (const CatalogueRow& row : group.maps) {
                keys.back().second.push_back(row.path);
            }
        }
        return keys;
    };
    std::map<std::string, std::vector<std::string>> byContent;
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> byName;
    for (const CatalogueRow& row : catalogue.find({})) {
        if (row.hash.empty()) {
            continue;
        }
        if (row.facts.opened) {
            byContent[row.hash].push_back(row.path);
        }
        if (const std::string key = nameWithoutVersion(row.facts.texts[InfoMapName]);
            !key.empty()) {
            byName[key].push_back({row.path, row.hash});
        }
    }
    Groups sameContent;
    for (auto& [hash, paths] : byContent) {
        std::sort(paths.begin(), paths.end());
        if (paths.size() > 1) {
            sameContent.push_back({hash, paths});
        }
    }
    Groups versions;
    for (auto& [key, maps] : byName) {
        std::sort(maps.begin(), maps.end());
        std::set<std::string> contents;
        std::vector<std::string> paths;
        for (const auto& [mapPath, hash] : maps) {
            contents.insert(hash);
            paths.push_back(mapPath);
        }
        if (contents.size() > 1) {
            versions.push_back({key, paths});
        }
    }
    ASSERT_GT(sameContent.size(), 10u);
    ASSERT_GT(versions.size(), 5u);
    EXPECT_EQ(shown(catalogue.sameContent()), sameContent);
    EXPECT_EQ(shown(catalogue.versionsOfOneMap()), versions);
}

TEST(CatalogueColumnsTest, EveryFactComesBackAsWrittenAndTheSchemaHasTheTablesColumns) {
    TempDir folder;
    const std::string path = (folder.path() / "c.sqlite").string();
    MapRecord map;
    map.path = "/m/Every.w3x";
    map.size = 123;
    map.mtimeNs = 456;
    map.hash = "hash";
    map.comment = "a comment";
    CatalogueFacts& facts = map.facts;
    facts.opened = true;
    for (size_t i = 0; i < InfoTextCount; ++i) {
        facts.texts[i] = "text " + std::to_string(i);
    }
    facts.tileset = "X";
    facts.playableWidth = 11;
    facts.playableHeight = 12;
    facts.maxPlayers = 13;
    facts.headerPlayers = 21;
    facts.lobby = true;
    facts.computerSlots = 22;
    facts.layout = "coop-13";
    facts.leastVersion = 23;
    facts.leastVersionCause = "lua";
    facts.script = "jass";
    facts.savedWith = "2.0.2";
    facts.formatVersion = 14;
    facts.startLocations = 15;
    facts.customPreview = true;
    facts.thumbnail = {1, 2, 3};
    facts.problems = {"first", "second"};
    {
        Catalogue catalogue(path);
        catalogue.putMap(map);
        const std::optional<CatalogueRow> row = catalogue.mapAt(map.path);
        ASSERT_TRUE(row);
        EXPECT_EQ(catalogue.thumbnail(row->hash), facts.thumbnail);
        for (const FactColumn& column : FactColumns) {
            if (column.inRows) {
                EXPECT_EQ(factValue(column, row->facts), factValue(column, facts)) << column.column;
            }
        }
        EXPECT_EQ(row->comment, map.comment);
        EXPECT_EQ(row->hash, map.hash);
        EXPECT_EQ(row->size, map.size);
        EXPECT_EQ(row->mtimeNs, map.mtimeNs);
        // Each text is found by the words it holds, through the full-text index.
        for (size_t i = 0; i < InfoTextCount; ++i) {
            CatalogueQuery query;
            query.text = "text " + std::to_string(i);
            EXPECT_EQ(catalogue.find(query).size(), 1u) << i;
        }
    }
    Database db(path, DatabaseAccess::Read);
    Statement columns(db, "SELECT name FROM pragma_table_info('maps') ORDER BY name");
    std::set<std::string> inSchema;
    while (columns.step()) {
        inSchema.insert(columns.text(0));
    }
    std::set<std::string> inTable = {"id",   "path",  "folder", "fileName",
                                     "size", "mtime", "hash",   "comment"};
    for (const FactColumn& column : FactColumns) {
        inTable.insert(std::string(column.column));
    }
    EXPECT_EQ(inSchema, inTable);
}

TEST_F(CatalogueQueryTest, TagsThatDifferInCaseAndAccentsAloneAreOne) {
    // Both fold to one tag, and the spelling given first is the one kept.
    catalogue.addTags("h1", {"Été", "ÉTÉ"});
    // A comma is part of the tag; it does not split it in two.
    catalogue.addTags("h4", {"ete", "a,b"});
    EXPECT_THAT(catalogue.mapAt("/m/a/Lordaeron Duel.w3x")->tags, ElementsAre("Été"));
    CatalogueQuery query;
    query.tag = "ÉTÉ";
    EXPECT_THAT(names(query), ElementsAre("Duel à Lordaeron", "Grande guerre"));
    // One entry for each tag, whichever of its forms is shown.
    const std::vector<std::string> all = catalogue.allTags();
    std::vector<std::string> folded;
    for (const std::string& tag : all) {
        folded.push_back(foldedText(tag));
    }
    EXPECT_THAT(folded, UnorderedElementsAre("a,b", "ete", "favori", "equipe"));
    // Removal folds as well, so the plain spelling takes away "Été".
    catalogue.removeTags("h1", {"ete"});
    EXPECT_THAT(catalogue.mapAt("/m/a/Lordaeron Duel.w3x")->tags, IsEmpty());
}

TEST_F(CatalogueQueryTest, ChangesComposeInsideOneBatch) {
    {
        // The three calls have to take part in this transaction. If one of them committed by
        // itself, its change would outlive the rollback at the end of the block.
        Transaction batch = catalogue.batch();
        catalogue.setTags("h1", {"un", "deux"});
        catalogue.addTags("h1", {"trois"});
        catalogue.setRating("h1", 2);
        // Not committed: all of it goes.
    }
    EXPECT_THAT(catalogue.mapAt("/m/a/Lordaeron Duel.w3x")->tags, IsEmpty());
    {
        Transaction batch = catalogue.batch();
        catalogue.setTags("h1", {"un", "deux"});
        // Works on the tags set one line earlier, before they are committed.
        catalogue.removeTags("h1", {"un"});
        batch.commit();
    }
    EXPECT_THAT(catalogue.mapAt("/m/a/Lordaeron Duel.w3x")->tags, ElementsAre("deux"));
}

// A database file's bytes, with its write-ahead log if there is one.
std::string fileBytes(const fs::path& path) {
    // Adds a marker when the log exists, so a log left behind makes the result differ even if the
    // main file is unchanged.
    return readFile(path) + "|" + (fs::exists(path.string() + "-wal") ? "wal" : "");
}

void executeRaw(const fs::path& path, const std::string& sql) {
    // Opens the file as a plain database, so no migration is run on it. The connection closes on
    // return, before a test opens a Catalogue on the same file.
    Database db(path.string(), DatabaseAccess::Write);
    db.execute(sql.c_str());
}

TEST(CatalogueSchemaTest, AnOlderSchemaIsMigratedKeepingItsMaps) {
    TempDir folder;
    const fs::path path = folder.path() / "old.sqlite";
    executeRaw(path, std::string(catalogueMigrations()[0]) + "PRAGMA user_version = 1;");
    // A map written by the first schema, through its own triggers.
    executeRaw(path, "INSERT INTO maps VALUES (NULL, CAST('/m/x.w3x' AS BLOB), CAST('/m' AS BLOB), "
                     "'x.w3x', 1, 2, 'hx', 'Old map', '', '', '', '', '', '', 'L', 0, 0, 2, 25, "
                     "2, 0, x'4A504547', '', '')");
    executeRaw(path, "INSERT INTO maps VALUES (NULL, CAST('/m/y.w3x' AS BLOB), CAST('/m' AS BLOB), "
                     "'y.w3x', 1, 2, 'hx', 'Old map', '', '', '', '', '', '', 'L', 0, 0, 2, 25, "
                     "2, 0, x'4A504547', '', '')");

    Catalogue catalogue(path.string());
    {
        Database db(path.string(), DatabaseAccess::Read);
        Statement version(db, "PRAGMA user_version");
        ASSERT_TRUE(version.step());
        EXPECT_EQ(version.integer(0), CatalogueSchemaVersion);
    }
    catalogue.addTags("hx", {"kept"});
    CatalogueQuery query;
    query.text = "old";
    query.tag = "kept";
    const std::vector<CatalogueRow> rows = catalogue.find(query);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].path, "/m/x.w3x");
    EXPECT_EQ(rows[0].copies, 2);
    // The thumbnail moved to the table of its content; a rename keeps the text index in step.
    EXPECT_EQ(catalogue.thumbnail("hx"), (std::vector<uint8_t>{'J', 'P', 'E', 'G'}));
    EXPECT_EQ(catalogue.moveUnder("/m/x.w3x", "/m/renamed.w3x"), 1u);
    query.text = "renamed";
    EXPECT_EQ(catalogue.find(query).size(), 1u);
    // The header's figure keeps its own column; the lobby is not known until the map is read
    // again, which its stamp asks for.
    EXPECT_EQ(rows[1].facts.headerPlayers, 2u);
    EXPECT_FALSE(rows[1].facts.lobby);
    EXPECT_EQ(rows[1].facts.maxPlayers, 0u);
    EXPECT_EQ(catalogue.filesUnder("/m").at("/m/y.w3x").mtimeNs, -1);
}

TEST(CatalogueFileWordsTest, WordsRunTogetherInAFileNameAreFound) {
    TempDir folder;
    Catalogue catalogue((folder.path() / "c.sqlite").string());
    // The map names say nothing of the words: only the file names hold them.
    catalogue.putMap(record("/m/(4)LostTemple.w3x", "Verlorener Tempel", 4, "L", "h1"));
    catalogue.putMap(record("/m/TD2HeroSiege_v1.3.w3x", "Belagerung", 2, "L", "h2"));
    catalogue.putMap(record("/m/ChaosArena.w3m", "Arène", 6, "L", "h3"));
    const struct {
        const char* text;
        std::vector<std::string> found;
    } cases[] = {
        {"lost temple", {"/m/(4)LostTemple.w3x"}},
        {"temple", {"/m/(4)LostTemple.w3x"}},
        {"losttemple", {"/m/(4)LostTemple.w3x"}},
        {"LostTemple", {"/m/(4)LostTemple.w3x"}},
        {"4 lost", {"/m/(4)LostTemple.w3x"}},
        {"hero siege", {"/m/TD2HeroSiege_v1.3.w3x"}},
        {"td 2", {"/m/TD2HeroSiege_v1.3.w3x"}},
        {"siege hero", {"/m/TD2HeroSiege_v1.3.w3x"}},
        {"heroic", {}},
        {"arena chaos", {"/m/ChaosArena.w3m"}},
        {"temple arena", {}},
    };
    for (const auto& each : cases) {
        CatalogueQuery query;
        query.text = each.text;
        query.sort = CatalogueSort::Relevance;
        std::vector<std::string> paths;
        for (const CatalogueRow& row : catalogue.find(query)) {
            paths.push_back(row.path);
        }
        EXPECT_EQ(paths, each.found) << each.text;
    }
    // A rename takes the old name's words out of the index and puts the new one's in.
    catalogue.moveUnder("/m/(4)LostTemple.w3x", "/m/(4)SunkenRuins.w3x");
    CatalogueQuery query;
    query.text = "temple";
    EXPECT_THAT(catalogue.find(query), IsEmpty());
    query.text = "ruins";
    EXPECT_EQ(catalogue.find(query).size(), 1u);
}

TEST(CatalogueSchemaTest, TheMigrationIndexesTheWordsOfFileNamesAlreadyCatalogued) {
    TempDir folder;
    const fs::path path = folder.path() / "v9.sqlite";
    {
        Database db(path.string(), DatabaseAccess::Write);
        db.defineFunction("tolvane_folded", &foldedText);
        for (size_t step = 0; step < 9; ++step) {
            db.execute(catalogueMigrations()[step]);
        }
        // As the previous version wrote a map: the file name indexed as it is.
        db.execute("INSERT INTO maps(path, folder, fileName, size, mtime, hash, name, author, "
                   "description, players, loadingText, loadingTitle, loadingSubtitle, tileset, "
                   "playableWidth, playableHeight, maxPlayers, formatVersion, startLocations, "
                   "customPreview, problems, comment) VALUES (CAST('/m/(4)LostTemple.w3x' AS "
                   "BLOB), CAST('/m' AS BLOB), '(4)LostTemple.w3x', 1, 2, 'h', 'Verlorener "
                   "Tempel', '', '', '', '', '', '', 'L', 0, 0, 4, 25, 4, 0, '', 'gut');"
                   "INSERT INTO maps_text(rowid, name, author, description, players, loadingText, "
                   "loadingTitle, loadingSubtitle, comment, fileName) SELECT id, name, author, "
                   "description, players, loadingText, loadingTitle, loadingSubtitle, comment, "
                   "fileName FROM maps;"
                   "PRAGMA user_version = 9;");
    }
    Catalogue catalogue(path.string());
    CatalogueQuery query;
    for (const char* text : {"lost temple", "losttemple", "verlorener", "gut"}) {
        query.text = text;
        EXPECT_EQ(catalogue.find(query).size(), 1u) << text;
    }
    Database db(path.string(), DatabaseAccess::Read);
    // The index holds what the maps' rows say, to the last word.
    db.execute("INSERT INTO maps_text(maps_text, rank) VALUES ('integrity-check', 1)");
}

TEST(CatalogueSchemaTest, TagsOfOneMapThatFoldToOneAreMergedByTheMigration) {
    TempDir folder;
    const fs::path path = folder.path() / "v4.sqlite";
    std::string schema;
    // The first four steps give the schema of version 4, which still accepts spellings of one tag
    // as separate rows.
    for (size_t step = 0; step < 4; ++step) {
        schema += catalogueMigrations()[step];
    }
    executeRaw(path, schema + "PRAGMA user_version = 4;");
    executeRaw(path, "INSERT INTO tags VALUES ('h', 'été'), ('h', 'Été'), ('h', 'hiver'), "
                     "('g', 'ÉTÉ')");
    Catalogue catalogue(path.string());
    // The tags are already stored under the hashes, so maps added after the migration pick them
    // up.
    catalogue.putMap(record("/m/h.w3x", "H", 2, "L", "h"));
    catalogue.putMap(record("/m/g.w3x", "G", 2, "L", "g"));
    // "été" and "Été" have become one tag, while "hiver" is untouched.
    EXPECT_THAT(catalogue.mapAt("/m/h.w3x")->tags, ElementsAre("hiver", "Été"));
    CatalogueQuery query;
    query.tag = "ete";
    // The tag of the other content was written in capitals and is found by the folded form too.
    EXPECT_EQ(catalogue.find(query).size(), 2u);
}

TEST(CatalogueSchemaTest, ANewerSchemaIsRefusedAndLeftUntouched) {
    TempDir folder;
    const fs::path path = folder.path() / "new.sqlite";
    // One version above the newest known, with a table of its own that must survive.
    executeRaw(path, "CREATE TABLE future(x); INSERT INTO future VALUES (1); "
                     "PRAGMA user_version = " +
                         std::to_string(CatalogueSchemaVersion + 1));
    const std::string before = fileBytes(path);
    try {
        Catalogue catalogue(path.string());
        // FAIL records the failure and returns from the test; it throws nothing, so the handler
        // below does not catch it.
        FAIL() << "a newer catalogue was opened";
    } catch (const CatalogueError& error) {
        EXPECT_THAT(error.what(), HasSubstr("plus récente"));
        EXPECT_THAT(error.what(), HasSubstr(path.string()));
    }
    // Neither the content nor the presence of a log may change, so the version has to be checked
    // before anything is written.
    EXPECT_EQ(fileBytes(path), before);
}

TEST(CatalogueSchemaTest, AFileThatIsNoDatabaseIsRefusedAndLeftUntouched) {
    TempDir folder;
    const fs::path path = folder.path() / "notes.sqlite";
    // Long enough to be taken for a database by its size, but without SQLite's header.
    writeFile(path, std::string(4096, 'x'));
    EXPECT_THROW(Catalogue(path.string()), CatalogueError);
    EXPECT_EQ(readFile(path), std::string(4096, 'x'));
}

TEST(CatalogueOpenTest, OpeningForReadingNeverCreatesAnything) {
    TempDir folder;
    const fs::path path = folder.path() / "typo" / "deep" / "c.sqlite";
    try {
        Catalogue catalogue(path.string(), DatabaseAccess::Read);
        FAIL() << "a missing catalogue was opened for reading";
    } catch (const CatalogueMissing& error) {
        EXPECT_THAT(error.what(), HasSubstr(path.string()));
    }
    // Looks at the upper of the two missing folders, so creating any part of the path would show.
    EXPECT_FALSE(fs::exists(folder.path() / "typo"));
    // An empty file is no catalogue either, and stays empty.
    writeFile(folder.path() / "empty.sqlite", "");
    // SQLite itself accepts an empty file as a database without tables, so opening it would not
    // fail without a check for this.
    EXPECT_THROW(Catalogue((folder.path() / "empty.sqlite").string(), DatabaseAccess::Read),
                 CatalogueMissing);
    EXPECT_EQ(fs::file_size(folder.path() / "empty.sqlite"), 0u);
}

TEST(CatalogueOpenTest, OpeningAndReadingDoNotWaitForAWriter) {
    TempDir folder;
    const std::string path = (folder.path() / "c.sqlite").string();
    // The temporary catalogue closes at the end of this statement and leaves only its file behind.
    Catalogue(path).putMap(record("/m/Busy.w3x", "Busy", 2, "L", "hb"));
    // Another process holds the write lock, as an index run does.
    Database writer(path, DatabaseAccess::Write);
    Transaction held(writer);
    // A first write makes sure that the write lock is held, even if the transaction would only
    // take it when needed.
    Statement(writer, "DELETE FROM ratings").run();
    for (const DatabaseAccess access : {DatabaseAccess::Read, DatabaseAccess::Write}) {
        // Opening for writing succeeds as well: the schema is already current, so there is nothing
        // that would have to wait for the lock.
        Catalogue catalogue(path, access);
        EXPECT_EQ(catalogue.find({}).size(), 1u);
        EXPECT_THAT(catalogue.sameContent(), IsEmpty());
    }
}

// A shared or archived catalogue: its file, its folder or both may not be written by the user,
// who can still find, list copies and the collection's folders, and whose writes are refused
// as read-only, naming the catalogue.
TEST(CatalogueOpenTest, ACatalogueTheUserMayOnlyReadIsReadAndItsWritesSayReadOnly) {
    struct Case {
        const char* what;
        fs::perms folder;
        fs::perms file;
    };
    const fs::perms readOnlyFolder = fs::perms::owner_read | fs::perms::owner_exec |
                                     fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec;
    const fs::perms readOnlyFile =
        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const fs::perms openFolder = readOnlyFolder | fs::perms::owner_write;
    const fs::perms openFile = readOnlyFile | fs::perms::owner_write;
    const std::vector<Case> cases = {
        {"file and folder read-only", readOnlyFolder, readOnlyFile},
        {"folder read-only", readOnlyFolder, openFile},
        {"file read-only", openFolder, readOnlyFile},
    };
    for (const Case& c : cases) {
        TempDir top;
        fs::permissions(top.path(), openFolder);
        const fs::path folder = top.path() / "shared";
        fs::create_directory(folder);
        const std::string path = (folder / "c.sqlite").string();
        {
            Catalogue catalogue(path);
            catalogue.putMap(record("/m/Snow.w3x", "Tempête", 4, "W", "h3"));
            catalogue.putMap(record("/m/Snow copy.w3x", "Tempête", 4, "W", "h3"));
            catalogue.addRoot("/m");
            catalogue.setRating("h3", 4);
        }
        fs::permissions(path, c.file);
        fs::permissions(folder, c.folder);
        const std::string failure = runInChildProcess(
            [&]() -> std::string {
                for (const DatabaseAccess access : {DatabaseAccess::Read, DatabaseAccess::Write}) {
                    Catalogue catalogue(path, access);
                    if (catalogue.find({}).size() != 2 || catalogue.sameContent().size() != 1 ||
                        catalogue.roots() != std::vector<std::string>{"/m"}) {
                        return "the catalogue did not read whole";
                    }
                    try {
                        catalogue.setRating("h3", 2);
                        return "a write went through";
                    } catch (const CatalogueError& error) {
                        const std::string message = error.what();
                        if (error.failure() != CatalogueFailure::ReadOnly ||
                            message.find("lecture seule") == std::string::npos ||
                            message.find(path) == std::string::npos) {
                            return "a write failed with: " + message;
                        }
                    }
                }
                return "";
            },
            {.unprivileged = true});
        EXPECT_EQ(failure, "") << c.what;
        fs::permissions(folder, openFolder);
        fs::permissions(path, openFile);
        EXPECT_EQ(Catalogue(path).mapAt("/m/Snow.w3x")->rating, 4) << c.what;
    }
}

TEST(CatalogueOpenTest, AWriteThatOutwaitsTheBusyTimeoutSaysAnotherProgramIsWriting) {
    TempDir folder;
    const std::string path = (folder.path() / "c.sqlite").string();
    Catalogue(path).putMap(record("/m/Busy.w3x", "Busy", 2, "L", "hb"));
    Database writer(path, DatabaseAccess::Write);
    Transaction held(writer);
    Statement(writer, "DELETE FROM ratings").run();

    Catalogue catalogue(path, DatabaseAccess::Write,
                        DatabaseOptions{.busyTimeout = std::chrono::milliseconds(20)});
    try {
        catalogue.setRating("hb", 3);
        FAIL() << "a write went through another's lock";
    } catch (const CatalogueError& error) {
        EXPECT_EQ(error.failure(), CatalogueFailure::Busy);
        EXPECT_THAT(error.what(),
                    AllOf(HasSubstr("« " + path + " » est occupé"), HasSubstr("un autre programme"),
                          Not(HasSubstr("SQL")), Not(HasSubstr("code"))));
        EXPECT_THAT(error.detail(), AllOf(HasSubstr("database is locked"), HasSubstr("code 5")));
    }
    EXPECT_EQ(catalogue.find({}).size(), 1u);
}

// A catalogue made where there was none, whose making fails (the disk full, a file size
// limit), leaves nothing behind: no file, no log, no folder made for it.
TEST(CatalogueOpenTest, ACatalogueWhoseMakingFailsOnAFullDiskLeavesNothing) {
    TempDir top;
    const fs::path made = top.path() / "data";
    const std::string path = (made / "tolvane" / "c.sqlite").string();
    const std::string failure = runInChildProcess(
        [&]() -> std::string {
            try {
                Catalogue catalogue(path);
                return "the catalogue was made past the limit";
            } catch (const CatalogueError& error) {
                if (error.failure() != CatalogueFailure::Full) {
                    return std::string("the making failed with: ") + error.what();
                }
            }
            return "";
        },
        {.fileSizeLimit = 10 * 1024});
    EXPECT_EQ(failure, "");
    EXPECT_FALSE(fs::exists(made));
}

// A problem's line keeps what is wrong; lines of earlier versions, which called every member
// damaged, are read for what they say.
TEST(CatalogueProblems, ALineKeepsWhatIsWrong) {
    for (const MemberProblem& problem :
         {MemberProblem{"war3map.w3i", MemberFault::Missing, "absent"},
          MemberProblem{"war3mapMap.blp", MemberFault::Empty, "0 bytes"},
          MemberProblem{"war3mapMap.blp", MemberFault::Undecodable,
                        "Not a JPEG file: starts with 0x11 0x11"},
          MemberProblem{"war3map.wts", MemberFault::Unreadable, "cannot be read whole"},
          MemberProblem{"war3map.w3i", MemberFault::Cut, HashTablePastEndDetail}}) {
        const MemberProblem back = problemOfLine(problemLine(problem));
        EXPECT_EQ(back.member, problem.member);
        EXPECT_EQ(back.fault, problem.fault) << problemLine(problem);
        EXPECT_EQ(back.detail, problem.detail);
    }
    struct Earlier {
        const char* line;
        const char* member;
        MemberFault fault;
    };
    for (const Earlier& earlier :
         {Earlier{"war3map.w3i: missing", "war3map.w3i", MemberFault::Missing},
          Earlier{"war3mapMap.blp: damaged, cannot be read whole", "war3mapMap.blp",
                  MemberFault::Unreadable},
          Earlier{"war3mapMap.blp: damaged, no JPEG stream fits in the member", "war3mapMap.blp",
                  MemberFault::Undecodable},
          Earlier{"not a readable MPQ archive", "", MemberFault::Unreadable}}) {
        const MemberProblem read = problemOfLine(earlier.line);
        EXPECT_EQ(read.member, earlier.member) << earlier.line;
        EXPECT_EQ(read.fault, earlier.fault) << earlier.line;
    }
}

TEST(CatalogueSchemaTest, DefaultPathFollowsTheUsersDataFolderAndNeverTheCurrentOne) {
    test::EnvironmentGuard home("HOME", "/home/ann");
    test::EnvironmentGuard data("XDG_DATA_HOME", "/data/home");
    EXPECT_EQ(defaultCatalogueLocation().path, "/data/home/tolvane/catalogue.sqlite");
    // A relative data folder would depend on the current directory, so it is passed over in favour
    // of the one under HOME.
    data.set("relative");
    EXPECT_EQ(defaultCatalogueLocation().path, "/home/ann/.local/share/tolvane/catalogue.sqlite");
    // Now neither variable gives an absolute path. The location then has no path and quotes the
    // unusable value, and opening a catalogue there throws.
    home.set("also/relative");
    const UserLocation none = defaultCatalogueLocation();
    EXPECT_EQ(none.path, "");
    EXPECT_THAT(none.missing, HasSubstr("« also/relative »"));
    EXPECT_THROW(Catalogue(none.path, DatabaseAccess::Write), CatalogueError);
}

// A minimap whose blue grows with x and green with y, red constant.
std::unique_ptr<MinimapImage> gradientMinimap() {
    auto image = std::make_unique<MinimapImage>();
    for (size_t y = 0; y < MinimapImage::Height; ++y) {
        for (size_t x = 0; x < MinimapImage::Width; ++x) {
            // Rows follow each other from the top, with four bytes to a pixel in the order blue,
            // green, red and one that is not shown.
            uint8_t* pixel = image->pixels.data() + (y * MinimapImage::Width + x) * 4;
            pixel[0] = static_cast<uint8_t>(x); // blue
            pixel[1] = static_cast<uint8_t>(y); // green
            pixel[2] = 200;                     // red
            pixel[3] = 77;                      // not shown
        }
    }
    return image;
}

TEST(ThumbnailTest, EachPixelIsTheMeanOfItsBlockInRgbOrder) {
    const std::vector<uint8_t> rgb = reduceMinimap(*gradientMinimap());
    ASSERT_EQ(rgb.size(), ThumbnailSide * ThumbnailSide * 3);
    for (size_t y = 0; y < ThumbnailSide; ++y) {
        for (size_t x = 0; x < ThumbnailSide; ++x) {
            // The result has three bytes to a pixel in the order red, green, blue, so the first
            // and third swap places compared with the source.
            const uint8_t* pixel = rgb.data() + (y * ThumbnailSide + x) * 3;
            // The mean of 4k, 4k + 1, 4k + 2, 4k + 3 is 4k + 1.5, rounded down.
            ASSERT_EQ(pixel[0], 200) << x << "," << y;
            // Row 10 takes source rows 40 to 43, whose mean is 41.5, which gives 4 * 10 + 1 = 41.
            ASSERT_EQ(pixel[1], 4 * y + 1) << x << "," << y;
            ASSERT_EQ(pixel[2], 4 * x + 1) << x << "," << y;
        }
    }
}

TEST(ThumbnailTest, TheJpegDecodesToTheReducedMinimap) {
    const std::unique_ptr<MinimapImage> image = gradientMinimap();
    const std::vector<uint8_t> encoded = thumbnailJpeg(*image);
    ASSERT_FALSE(encoded.empty());
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr errors{};
    // Set before the decompressor is created, since creating it can already report an error
    // through this handler.
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, encoded.data(), encoded.size());
    ASSERT_EQ(jpeg_read_header(&cinfo, TRUE), JPEG_HEADER_OK);
    // Reading the header sets a default colour space, so the choice has to come after it, and
    // before decompression starts.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    ASSERT_EQ(cinfo.output_width, ThumbnailSide);
    ASSERT_EQ(cinfo.output_height, ThumbnailSide);
    ASSERT_EQ(cinfo.output_components, 3);
    std::vector<uint8_t> decoded(ThumbnailSide * ThumbnailSide * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        // output_scanline is the number of rows already read and so the index of the next.
        // jpeg_read_scanlines advances it, which also ends the loop.
        JSAMPROW row = decoded.data() + cinfo.output_scanline * ThumbnailSide * 3;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    // libjpeg expects all rows to have been read before this call.
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    // Lossy, but every pixel stays near the block mean it was made from.
    const std::vector<uint8_t> reduced = reduceMinimap(*image);
    for (size_t i = 0; i < decoded.size(); ++i) {
        // A tolerance of 12 out of 255 leaves room for the losses of JPEG; red and blue exchanged
        // would exceed it over much of the image.
        ASSERT_NEAR(decoded[i], reduced[i], 12) << "byte " << i;
    }
}

} // namespace
} // namespace tolvane::test
