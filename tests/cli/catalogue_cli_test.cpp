#include "catalogue/content_hash.h"
#include "catalogue/sqlite.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "presentation/catalogue_view.h"
#include "tests/mapinfo/map_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/environment_guard.h"
#include "tests/support/fake_game.h"
#include "tests/support/file_contents.h"
#include "tests/support/test_paths.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tolvane::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::UnorderedElementsAre;

// Relative arguments such as "maps" are resolved under folder, where the program is run.
ProgramRun cli(const fs::path& folder, const std::vector<std::string>& arguments) {
    return runProgram(TOLVANE_CLI_PATH, folder, arguments);
}

// A small collection: two versions of one map, a copy of one of them, and another map.
class CatalogueCommandsTest : public ::testing::Test {
  protected:
    CatalogueCommandsTest() : db((work.path() / "catalogue.sqlite").string()) {
        fs::create_directories(maps() / "old");
        writeMap(maps(), "Arena v2.w3x", sampleMap("Arena v2.0", "Zoé"));
        writeMap(maps() / "old", "Arena v1.w3x", sampleMap("Arena v1.0", "Zoé"));
        writeMap(maps(), "Forest.w3m", sampleMap("Forêt sombre"));
        // A byte for byte copy, which is what makes the two files one "same content" group.
        fs::copy_file(maps() / "old" / "Arena v1.w3x", maps() / "Arena copy.w3x");
    }

    fs::path maps() const { return work.path() / "maps"; }
    // Adds the test's own --db to the arguments, so the default catalogue of whoever runs the
    // tests stays out of it. Tests that need another path, or none, call cli directly.
    ProgramRun run(std::vector<std::string> arguments) {
        arguments.insert(arguments.end(), {"--db", db});
        return cli(work.path(), arguments);
    }
    // The exit code is not looked at, but output that is not JSON makes parse throw, which fails
    // the test.
    nlohmann::json findJson(std::vector<std::string> arguments) {
        arguments.push_back("--json");
        const ProgramRun found = run(arguments);
        return nlohmann::json::parse(found.out);
    }
    // Keeps just the file name of each map, in the order given, so order can be checked too; two
    // files of the same name in different folders look alike here.
    static std::vector<std::string> paths(const nlohmann::json& maps) {
        std::vector<std::string> found;
        for (const auto& map : maps) {
            found.push_back(fs::path(map["file"].get<std::string>()).filename().string());
        }
        return found;
    }

    TempDir work;
    std::string db;
};

TEST_F(CatalogueCommandsTest, IndexFindTagRateAndDupesAsAUserRunsThem) {
    const ProgramRun index = run({"index", "maps"});
    EXPECT_EQ(index.exitCode, 0) << index.err;
    EXPECT_THAT(index.out,
                HasSubstr("maps : 4 cartes lues, 0 inchangée, 0 retirée, 0 avec problèmes ("));
    EXPECT_EQ(index.err, ""); // no progress bar when standard error is no terminal

    const nlohmann::json arena = findJson({"find", "zoe", "aren"});
    EXPECT_THAT(paths(arena),
                UnorderedElementsAre("Arena copy.w3x", "Arena v1.w3x", "Arena v2.w3x"));
    for (const char* key : {"file", "name", "author", "tileset", "playableWidth", "playableHeight",
                            "maxPlayers", "formatVersion", "customPreview", "tags", "rating"}) {
        EXPECT_TRUE(arena[0].contains(key)) << key;
    }
    EXPECT_EQ(arena[0]["author"], "Zoé");
    EXPECT_EQ(arena[0]["formatVersion"], 28);

    // Tags and the rating follow the content: the copy carries them too.
    EXPECT_EQ(run({"tag", "maps/old/Arena v1.w3x", "duel", "classique"}).exitCode, 0);
    EXPECT_EQ(run({"rate", "maps/old/Arena v1.w3x", "4"}).exitCode, 0);
    const nlohmann::json tagged = findJson({"find", "--tag", "duel", "--min-rating", "4"});
    EXPECT_THAT(paths(tagged), UnorderedElementsAre("Arena copy.w3x", "Arena v1.w3x"));
    EXPECT_EQ(tagged[0]["tags"], nlohmann::json({"classique", "duel"}));
    EXPECT_EQ(tagged[0]["rating"], 4);
    EXPECT_EQ(run({"untag", "maps/Arena copy.w3x", "duel"}).exitCode, 0);
    EXPECT_EQ(run({"find", "--tag", "duel"}).exitCode, 1);

    const ProgramRun dupes = run({"dupes", "--json"});
    ASSERT_EQ(dupes.exitCode, 0) << dupes.err;
    const nlohmann::json groups = nlohmann::json::parse(dupes.out);
    // Written a group or a map at a time, the JSON is laid out as the whole document would be.
    EXPECT_EQ(dupes.out, groups.dump(2) + "\n");
    const ProgramRun listed = run({"find", "--json"});
    EXPECT_EQ(listed.out, nlohmann::json::parse(listed.out).dump(2) + "\n");
    EXPECT_EQ(nlohmann::json::parse(listed.out).size(), 4u);
    const ProgramRun none = run({"find", "nothing", "--json"});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.out, "[]\n");
    ASSERT_EQ(groups["sameContent"].size(), 1u);
    EXPECT_THAT(paths(groups["sameContent"][0]["maps"]),
                UnorderedElementsAre("Arena copy.w3x", "Arena v1.w3x"));
    ASSERT_EQ(groups["versions"].size(), 1u);
    EXPECT_EQ(groups["versions"][0]["name"], "arena");
    EXPECT_EQ(groups["versions"][0]["maps"].size(), 3u);
    // The space the copies take beyond one file, as the catalogue window says it.
    const auto copyBytes = static_cast<int64_t>(fs::file_size(maps() / "Arena copy.w3x"));
    EXPECT_EQ(groups["sameContent"][0]["spareBytes"], copyBytes);
    EXPECT_EQ(groups["spareBytes"], copyBytes);
    // The plain listing speaks the user's language.
    const ProgramRun french = run({"dupes"});
    EXPECT_THAT(french.out, HasSubstr("Même contenu "));
    EXPECT_THAT(french.out, HasSubstr("\n    2 copies, " + byteSizeText(copyBytes) + " en trop\n"));
    EXPECT_THAT(french.out,
                HasSubstr("Les copies prennent " + byteSizeText(copyBytes) + " en trop."));
    EXPECT_THAT(french.out, HasSubstr("Versions de arena\n"));
    {
        EnvironmentGuard english("TOLVANE_LANGUAGE", "en");
        const ProgramRun translated = run({"dupes"});
        EXPECT_THAT(translated.out, HasSubstr("Same content "));
        EXPECT_THAT(translated.out, HasSubstr("Versions of arena\n"));
    }

    // Each tag on a line of its own, so that a tag holding a comma reads as one.
    EXPECT_EQ(run({"tag", "maps/Forest.w3m", "a,b", "c"}).exitCode, 0);
    const ProgramRun plain = run({"find", "foret"});
    EXPECT_EQ(plain.exitCode, 0);
    EXPECT_THAT(plain.out, HasSubstr("Forest.w3m\n    Forêt sombre"));
    EXPECT_THAT(plain.out, HasSubstr("\n    étiquette : a,b\n    étiquette : c\n"));
}

// Opens its own read connection on each call, so it sees only committed rows. It gives -1 when no
// row comes back, a value no count can equal, and throws CatalogueError if the database or table
// is not there, which committedMaps relies on.
int64_t countOf(const std::string& db, const char* sql) {
    Database reader(db, DatabaseAccess::Read);
    Statement count(reader, sql);
    return count.step() ? count.integer(0) : -1;
}

// Runs one command in this process.
template <typename Options> ProgramRun runInProcess(const Options& options) {
    std::ostringstream out;
    std::ostringstream err;
    // The type of the options selects the command. The result has the same shape as that of a
    // child process, so tests can mix both ways of running.
    const int exitCode = cli::run(options, out, err);
    return {exitCode, out.str(), err.str()};
}

TEST_F(CatalogueCommandsTest, OnlyAMapIsTaggedOrRatedAndItIsCataloguedFirst) {
    const std::string notes = (work.path() / "README.md").string();
    writeFile(notes, "# not a map\n");
    const auto refusals = [&] {
        return std::vector<ProgramRun>{
            runInProcess(cli::TagOptions{{db}, cli::TagChange::Add, notes, {"x"}, ""}),
            runInProcess(cli::TagOptions{{db}, cli::TagChange::Remove, notes, {"x"}, ""}),
            runInProcess(cli::RateOptions{{db}, notes, 3, ""})};
    };
    for (const ProgramRun& refused : refusals()) {
        EXPECT_EQ(refused.exitCode, 3);
        EXPECT_THAT(refused.err, HasSubstr("'" + notes + "' ne peut pas être lu comme une carte"));
    }
    EXPECT_FALSE(fs::exists(db)); // nothing to keep, so no catalogue either

    // A map the user may not read is refused for that reason, not as no map.
    const std::string locked = writeMap(maps(), "Locked.w3x", sampleMap("Fermée")).string();
    fs::permissions(locked, fs::perms::none);
    fs::permissions(work.path(), fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
    EXPECT_EQ(runInChildProcess(
                  [&]() -> std::string {
                      const ProgramRun refused = runInProcess(
                          cli::TagOptions{{db}, cli::TagChange::Add, locked, {"x"}, ""});
                      return refused.exitCode == 3 &&
                                     refused.err.find("'" + locked + "' : permission refusée") !=
                                         std::string::npos
                                 ? ""
                                 : refused.err;
                  },
                  {.unprivileged = true}),
              "");
    fs::remove(locked);
    EXPECT_FALSE(fs::exists(db));

    ASSERT_EQ(run({"index", "maps"}).exitCode, 0);
    for (const ProgramRun& refused : refusals()) {
        EXPECT_EQ(refused.exitCode, 3);
    }
    EXPECT_EQ(countOf(db, "SELECT count(*) FROM tags"), 0);
    EXPECT_EQ(countOf(db, "SELECT count(*) FROM ratings"), 0);

    // A map outside the collection, never indexed, is found with its tag and rating at once.
    fs::create_directories(work.path() / "elsewhere");
    const std::string lone = writeMap(work.path() / "elsewhere", "Lone.w3x", sampleMap("Seul"));
    EXPECT_EQ(runInProcess(cli::TagOptions{{db}, cli::TagChange::Add, lone, {"rare"}, ""}).exitCode,
              0);
    EXPECT_EQ(runInProcess(cli::RateOptions{{db}, lone, 5, ""}).exitCode, 0);
    const nlohmann::json found = findJson({"find", "seul"});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]["file"], fs::canonical(lone).string());
    EXPECT_EQ(found[0]["tags"], nlohmann::json({"rare"}));
    EXPECT_EQ(found[0]["rating"], 5);
    EXPECT_EQ(countOf(db, "SELECT count(*) FROM maps"), 5);
}

// find --json and dupes --json give a map as info --json does: the same keys for the same facts,
// null for what could not be read, and a path that is no UTF-8 with its exact bytes.
TEST_F(CatalogueCommandsTest, FindAndDupesSpeakInfosJson) {
    const std::string odd = "For\xeat.w3m"; // Latin-1, no UTF-8
    fs::copy_file(maps() / "Forest.w3m", maps() / odd);
    writeFile(maps() / "Broken.w3x", "no archive");
    ASSERT_EQ(run({"index", "maps"}).exitCode, 0);
    const std::string oddPath = fs::canonical(maps()).string() + "/" + odd;
    std::string oddHex;
    for (const char c : oddPath) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(c));
        oddHex += digits;
    }

    const ProgramRun info = runInProcess(cli::InfoOptions{{oddPath}, true, ""});
    ASSERT_EQ(info.exitCode, 0) << info.err;
    const nlohmann::json shown = nlohmann::json::parse(info.out).at(0);
    const nlohmann::json found = findJson({"find", "foret", "--sort", "name"});
    ASSERT_EQ(found.size(), 2u);
    const nlohmann::json& map = found[0].contains("fileBytes") ? found[0] : found[1];
    EXPECT_THAT(shown["file"].get<std::string>(), ::testing::EndsWith("/For\xEF\xBF\xBDt.w3m"));
    EXPECT_EQ(map["fileBytes"], oddHex);
    for (const auto& [key, value] : shown.items()) {
        if (key == "startLocations") {
            EXPECT_EQ(map["startLocationCount"], value.size());
            EXPECT_FALSE(map.contains(key));
            continue;
        }
        // The catalogue keeps what the lobby comes to, not its slots and forces.
        if (key == "slots" || key == "forces" || key == "customForces" ||
            key == "fixedPlayerSettings") {
            EXPECT_FALSE(map.contains(key)) << key;
            continue;
        }
        EXPECT_EQ(map[key], value) << key;
    }
    EXPECT_EQ(map["headerPlayers"], nullptr); // no map header: unknown, not 0
    EXPECT_EQ(map["maxPlayers"], 1);          // the lobby's one user slot
    EXPECT_EQ(map["layout"], "solo");

    const nlohmann::json broken = findJson({"find", "broken"});
    ASSERT_EQ(broken.size(), 1u);
    for (const char* key : {"name", "tileset", "playableWidth", "formatVersion"}) {
        EXPECT_EQ(broken[0][key], nullptr) << key;
    }
    EXPECT_EQ(broken[0]["problems"],
              nlohmann::json::parse(R"([{"member": null, "problem": "damaged",
                                         "detail": "not a readable MPQ archive"}])"));

    const ProgramRun dupes = run({"dupes", "--json"});
    ASSERT_EQ(dupes.exitCode, 0) << dupes.err;
    const nlohmann::json groups = nlohmann::json::parse(dupes.out);
    bool seen = false;
    for (const auto& group : groups["sameContent"]) {
        for (const auto& copy : group["maps"]) {
            if (copy.contains("fileBytes")) {
                EXPECT_EQ(copy["fileBytes"], oddHex);
                EXPECT_EQ(copy["file"], shown["file"]);
                seen = true;
            }
        }
    }
    EXPECT_TRUE(seen);
}

// The hash printed is the content's, whole, for a map the index had no need to read whole (one
// whose size no other map has) as for copies.
TEST_F(CatalogueCommandsTest, TheHashesPrintedAreTheWholeContents) {
    writeMap(maps(), "Longer name.w3x", sampleMap("A name longer than the others"));
    ASSERT_EQ(run({"index", "maps"}).exitCode, 0);
    const nlohmann::json found = findJson({"find"});
    ASSERT_EQ(found.size(), 5u);
    for (const auto& map : found) {
        EXPECT_EQ(map["hash"], *contentHash(map["file"].get<std::string>())) << map["file"];
    }
    const nlohmann::json groups = nlohmann::json::parse(run({"dupes", "--json"}).out);
    ASSERT_FALSE(groups["versions"].empty());
    for (const char* kind : {"sameContent", "versions"}) {
        for (const auto& group : groups[kind]) {
            for (const auto& map : group["maps"]) {
                EXPECT_EQ(map["hash"], *contentHash(map["file"].get<std::string>())) << map["file"];
            }
        }
    }
}

// A find's line counts players and problems in the singular for one, the plural for more.
TEST_F(CatalogueCommandsTest, FindCountsPlayersAndProblemsInTheirNumber) {
    MapContents solo = sampleMap("Solo");
    solo.mapHeader = buildMapHeader("Solo", 0, 1);
    solo.customPreview = Bytes{};
    writeMap(maps(), "Solo.w3x", solo);
    MapContents duo = sampleMap("Duo");
    W3iFields twoUsers;
    twoUsers.playerSlots = {W3iSlot{}, W3iSlot{1}};
    duo.info = buildW3i(28,
                        {"TRIGSTR_001", "TRIGSTR_002", "TRIGSTR_003", "TRIGSTR_004", "Loading text",
                         "Title", "Subtitle"},
                        "", twoUsers);
    duo.customPreview = Bytes{};
    duo.preview = Bytes{};
    writeMap(maps(), "Duo.w3x", duo);
    ASSERT_EQ(run({"index", "maps"}).exitCode, 0);
    const ProgramRun one = run({"find", "solo"});
    EXPECT_THAT(one.out, HasSubstr(" · 1 joueur · ")) << one.out;
    EXPECT_THAT(one.out, HasSubstr(" · 1 problème\n")) << one.out;
    const ProgramRun two = run({"find", "duo"});
    EXPECT_THAT(two.out, HasSubstr(" · 2 joueurs · ")) << two.out;
    EXPECT_THAT(two.out, HasSubstr(" · 2 problèmes\n")) << two.out;
}

// A file name that holds control characters is shown with them written out, never sent to the
// terminal.
TEST_F(CatalogueCommandsTest, PlainListingsNeverDriveTheTerminal) {
    // The escape byte followed by "[2J" is the terminal sequence that clears the screen. The file
    // is a copy of the forest map, so dupes has a group to list it in.
    const std::string name = "Clear\x1B[2J.w3m";
    fs::copy_file(maps() / "Forest.w3m", maps() / name);
    ASSERT_EQ(run({"index", "maps"}).exitCode, 0);
    for (const ProgramRun& shown :
         {run({"find", "foret"}), run({"dupes"}),
          runInProcess(cli::InfoOptions{{(maps() / name).string()}, false, ""})}) {
        EXPECT_EQ(shown.exitCode, 0) << shown.err;
        // The backslash is doubled: the output must hold the four visible characters \x1B, not the
        // byte.
        EXPECT_THAT(shown.out, HasSubstr("Clear\\x1B[2J.w3m"));
        EXPECT_EQ(shown.out.find('\x1B'), std::string::npos) << shown.out;
    }
}

TEST_F(CatalogueCommandsTest, RootsAndIndexKeepTheCollectionsFolders) {
    fs::create_directories(work.path() / "more");
    // "Forêt" is the author here, while in the fixture's forest map it is in the name; the ranking
    // check below depends on this difference.
    writeMap(work.path() / "more", "Abc.w3x", sampleMap("Abc", "Forêt"));
    const std::string mapsFolder = fs::canonical(maps()).string();
    const std::string moreFolder = fs::canonical(work.path() / "more").string();

    // No catalogue yet: listing and removing say so and make none.
    EXPECT_EQ(run({"roots"}).exitCode, 8);
    EXPECT_EQ(run({"roots", "remove", "maps"}).exitCode, 8);
    EXPECT_FALSE(fs::exists(db));
    ASSERT_EQ(run({"index", "maps"}).exitCode, 0);
    EXPECT_EQ(run({"roots"}).out, mapsFolder + "\n");
    // The command fails for the folder that does not exist, yet the valid one before it is kept,
    // as the next listing shows.
    EXPECT_EQ(run({"roots", "add", "more", "nowhere"}).exitCode, 7);
    EXPECT_EQ(run({"roots"}).out, mapsFolder + "\n" + moreFolder + "\n");

    // Without a folder, every folder of the collection.
    const ProgramRun all = run({"index"});
    EXPECT_EQ(all.exitCode, 0) << all.err;
    // Adding a folder did not read its maps: Abc is read only now, while the fixture's four are
    // unchanged.
    EXPECT_THAT(all.out, HasSubstr("2 dossiers : 1 carte lue, 4 inchangées, 0 retirée"));
    // By relevance: the map named so before the one whose author is.
    EXPECT_EQ(paths(findJson({"find", "foret"})),
              (std::vector<std::string>{"Forest.w3m", "Abc.w3x"}));
    EXPECT_EQ(paths(findJson({"find", "foret", "--sort", "name"})),
              (std::vector<std::string>{"Abc.w3x", "Forest.w3m"}));

    EXPECT_EQ(run({"roots", "remove", "more"}).exitCode, 0);
    // The second removal finds nothing to remove and exits with 1.
    EXPECT_EQ(run({"roots", "remove", "more"}).exitCode, 1);
    EXPECT_EQ(run({"roots"}).out, mapsFolder + "\n");
    // Maps of a removed folder leave the search results at once, without another index.
    EXPECT_EQ(paths(findJson({"find", "foret"})), (std::vector<std::string>{"Forest.w3m"}));
}

TEST_F(CatalogueCommandsTest, EachFailureHasItsExitCodeAndMessage) {
    const std::string newer = (work.path() / "newer.sqlite").string();
    const std::string missing = (work.path() / "typo" / "deep" / "c.sqlite").string();
    const std::string junk = (work.path() / "junk.sqlite").string();
    writeFile(junk, std::string(4096, 'x'));
    {
        Database future(newer, DatabaseAccess::Write);
        future.execute("PRAGMA user_version = 99");
    }
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"find", "--players", "four", "--db", db}, 2, "--players"},
        {{"rate", "maps/Forest.w3m", "7", "--db", db}, 2, "RATING"},
        {{"tag", "maps/nowhere.w3x", "x", "--db", db}, 3, "nowhere.w3x"},
        {{"index", "nowhere", "--db", db}, 7, "nowhere"},
        {{"find", "--db", newer}, 8, "newer"},
        {{"find", "x", "--db", missing}, 8, "pas de catalogue"},
        {{"find", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j",    "k",
          "l",    "m", "n", "o", "p", "q", "r", "s", "t", "u", "v",    "w",
          "x",    "y", "z", "0", "1", "2", "3", "4", "5", "6", "--db", db},
         2,
         "plus de 32 mots"},
        // 1024 bytes are a find's most, the words joined by one blank each: a text that fits
        // goes on to the catalogue (none here).
        {{"find", std::string(1020, 'a'), "bcde", "--db", db}, 2, "dépasse 1024 octets"},
        {{"find", std::string(1024, 'a'), "--db", db}, 8, "pas de catalogue"},
        {{"find", std::string(1020, 'a'), "bcd", "--db", db}, 8, "pas de catalogue"},
        {{"dupes", "--db", missing}, 8, "pas de catalogue"},
        {{"index", "maps", "--db", (work.path() / "maps" / "Forest.w3m" / "x").string()},
         8,
         "impossible d'ouvrir le catalogue"},
        // SQLite's own words only when asked for.
        {{"find", "--db", junk}, 8, "« " + junk + " » : il est endommagé"},
        {{"dupes", "--verbose", "--db", junk},
         8,
         "détail : cannot open the catalogue: file is "
         "not a database (extended code 26)"},
    };
    for (const Case& c : cases) {
        const ProgramRun failed = cli(work.path(), c.arguments);
        EXPECT_EQ(failed.exitCode, c.exitCode) << ::testing::PrintToString(c.arguments);
        EXPECT_THAT(failed.err, HasSubstr(c.message)) << ::testing::PrintToString(c.arguments);
        if (c.arguments[1] != "--verbose") {
            EXPECT_THAT(failed.err, Not(HasSubstr("code")))
                << ::testing::PrintToString(c.arguments);
        }
    }
    // Called in-process, past the command line's check, find refuses an unknown order the way
    // the check does, before it opens the catalogue.
    cli::FindOptions unknownSort;
    unknownSort.db = db;
    unknownSort.sort = "newest";
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(cli::run(unknownSort, out, err), 2);
    EXPECT_THAT(err.str(), HasSubstr("--sort: « newest » n'est pas l'une des valeurs "
                                     "{relevance,name,players,size,date,rating}"));
    EXPECT_EQ(readFile(junk), std::string(4096, 'x'));
    // Reading commands create nothing.
    EXPECT_FALSE(fs::exists(work.path() / "typo"));

    // Without an absolute home there is no default catalogue, and none under the current folder.
    EnvironmentGuard home("HOME", "relative-home");
    EnvironmentGuard data("XDG_DATA_HOME", std::nullopt);
    const ProgramRun homeless = cli(work.path(), {"index", "maps"});
    EXPECT_EQ(homeless.exitCode, 8);
    EXPECT_THAT(homeless.err, HasSubstr("$HOME n'est pas un chemin absolu (« relative-home »)"));
    EXPECT_FALSE(fs::exists(work.path() / "relative-home"));
}

// Runs the command line in this process, as main would with these arguments.
ProgramRun commandLine(std::vector<std::string> arguments) {
    // The program name comes first, as argv[0]. It has to go in before the pointers are taken,
    // since an insertion can move the strings.
    arguments.insert(arguments.begin(), "tolvane-cli");
    std::vector<const char*> argv;
    // By reference: pointers into a copy would dangle once the loop moves on.
    for (const std::string& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    std::ostringstream out;
    std::ostringstream err;
    const int exitCode = cli::runCommandLine(static_cast<int>(argv.size()), argv.data(), out, err);
    return {exitCode, out.str(), err.str()};
}

TEST_F(CatalogueCommandsTest, NumbersAreReadStrictlyAndNeverWrapRound) {
    const std::string map = (maps() / "Forest.w3m").string();
    struct Case {
        std::vector<std::string> arguments;
        std::string option; // what the message names
    };
    const std::vector<Case> cases = {
        {{"find", "--players=-4294967292"}, "--players"},
        {{"find", "--players=4294967300"}, "--players"},
        {{"find", "--players=1--2"}, "--players"},
        {{"find", "--players=-1"}, "--players"},
        {{"find", "--players=4-2"}, "--players"},
        {{"find", "--players=2-"}, "--players"},
        {{"find", "--players=0x4"}, "--players"},
        {{"find", "--players=+4"}, "--players"},
        {{"find", "--players=04"}, "--players"},
        {{"find", "--players=2-010"}, "--players"},
        {{"find", "--players=00+"}, "--players"},
        {{"find", "--players=4++"}, "--players"},
        {{"find", "--players=2-4+"}, "--players"},
        {{"find", "--min-rating=0"}, "--min-rating"},
        {{"find", "--min-rating=4.0"}, "--min-rating"},
        {{"find", "--min-rating=+4"}, "--min-rating"},
        {{"find", "--min-rating=4294967300"}, "--min-rating"},
        {{"find", "--format-version=-1"}, "--format-version"},
        {{"find", "--format-version=4294967321"}, "--format-version"},
        {{"find", "--format-version=0x19"}, "--format-version"},
        {{"find", "--format-version=031"}, "--format-version"},
        {{"find", "--min-rating=04"}, "--min-rating"},
        {{"rate", map, "-1"}, "RATING"},
        {{"rate", map, "6"}, "RATING"},
        {{"rate", map, "4294967300"}, "RATING"},
        {{"rate", map, "1.5"}, "RATING"},
        {{"rate", map, "03"}, "RATING"},
        {{"rate", map, "00"}, "RATING"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.end(), {"--db", db});
        const ProgramRun refused = commandLine(arguments);
        EXPECT_EQ(refused.exitCode, 2) << ::testing::PrintToString(c.arguments);
        EXPECT_THAT(refused.err, HasSubstr(c.option)) << ::testing::PrintToString(c.arguments);
    }
    EXPECT_FALSE(fs::exists(db));

    // The whole range is taken, and a range of one number is that number.
    EXPECT_EQ(run({"index", "maps"}).exitCode, 0);
    const ProgramRun all = commandLine({"find", "--players", "0-4294967295", "--db", db});
    EXPECT_EQ(all.exitCode, 0) << all.err;
    EXPECT_EQ(commandLine({"find", "--players", "0-0", "--db", db}).out,
              commandLine({"find", "--players", "0", "--db", db}).out);
    // N+ is N up to the most there is.
    EXPECT_EQ(commandLine({"find", "--players", "0+", "--db", db}).out, all.out);
    EXPECT_EQ(commandLine({"find", "--players", "3+", "--db", db}).out,
              commandLine({"find", "--players", "3-4294967295", "--db", db}).out);
    // Blanks around the numbers are taken, as the catalogue window takes them.
    const ProgramRun blanks = commandLine({"find", "--players", " 0 - 4294967295 ", "--db", db});
    EXPECT_EQ(blanks.exitCode, 0) << blanks.err;
    EXPECT_EQ(blanks.out, all.out);
}

// The maps committed so far; 0 while the catalogue or its schema is not there yet.
int64_t committedMaps(const std::string& db) {
    try {
        // The file appears before its tables do. In between, the count throws, which the handler
        // turns into "nothing yet" so that polling can go on.
        return fs::exists(db) ? countOf(db, "SELECT count(*) FROM maps") : 0;
    } catch (const CatalogueError&) {
        return 0;
    }
}

TEST(CatalogueKillTest, AKilledIndexLeavesAConsistentCatalogueAndTheNextRunFinishes) {
    // Enough maps that the index should still be running when the first batch is seen; if it has
    // finished, the check that fewer were kept fails.
    constexpr int MapCount = 400;
    TempDir work;
    for (int i = 0; i < MapCount; ++i) {
        writeMap(work.path(), "m" + std::to_string(i) + ".w3x",
                 sampleMap("Killed map " + std::to_string(i)));
    }
    const std::string db = (work.path() / "c.sqlite").string();
    {
        ChildProcess index(TOLVANE_CLI_PATH, work.path(), {"index", ".", "--db", db});
        // Stops the polling if nothing is ever committed; the check that some maps were kept then
        // reports it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // Killed as soon as a first batch is committed.
        while (std::chrono::steady_clock::now() < deadline && committedMaps(db) == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        index.kill();
        // A killed child has no exit code of its own and is reported as -1. Waiting also ensures
        // it is gone before the database is examined.
        EXPECT_EQ(index.wait().exitCode, -1);
    }
    const int64_t kept = countOf(db, "SELECT count(*) FROM maps");
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, MapCount);
    {
        Database check(db, DatabaseAccess::Read);
        Statement integrity(check, "PRAGMA integrity_check");
        ASSERT_TRUE(integrity.step());
        EXPECT_EQ(integrity.text(0), "ok");
        // FTS5 takes its check as an insert into the column named after the table. It adds no row,
        // and it fails, here by throwing, if the text index is damaged.
        check.execute("INSERT INTO maps_text(maps_text, rank) VALUES ('integrity-check', 1)");
        // Each map name contains "Killed", so the text index must match as many rows as the maps
        // table holds. A different number would mean a batch was committed by halves.
        EXPECT_EQ(countOf(db, "SELECT count(*) FROM maps_text WHERE maps_text MATCH 'killed'"),
                  kept);
    }

    const ProgramRun again = cli(work.path(), {"index", ".", "--db", db});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    // The second run reads just what the first did not commit: had 100 been kept, it would report
    // 300 read and 100 unchanged.
    EXPECT_THAT(again.out, HasSubstr(std::to_string(MapCount - kept) + " cartes lues, " +
                                     std::to_string(kept) + " inchangées"));
    // The text index must cover the maps of both runs, with none missing and none entered twice.
    EXPECT_EQ(countOf(db, "SELECT count(*) FROM maps_text WHERE maps_text MATCH 'killed'"),
              MapCount);
}

// The real maps and two built ones, one of format 31 (it needs 1.32) and one with a Lua script,
// found by their layout, their script and the game of a fake Wine prefix that loads them.
TEST(LobbyFindCli, TeamsScriptAndPlayableWithAGameOfAKnownVersion) {
    if (sharedMapFiles().empty()) {
        GTEST_SKIP() << "no real maps";
    }
    FakeGame game;
    TempDir work;
    const std::string db = (work.path() / "c.sqlite").string();
    const fs::path built = work.path() / "built";
    fs::create_directories(built);
    const std::array<std::string, 7> texts = {"New", "", "", "", "", "", ""};
    MapContents recent = sampleMap("New");
    W3iFields fields;
    fields.mapFlags = 0x40; // custom forces
    fields.playerSlots = {W3iSlot{0}, W3iSlot{1}, W3iSlot{2}, W3iSlot{3, 2}};
    fields.forces = {W3iForce{0, 0x3}, W3iForce{0, 0xC}};
    recent.info = buildW3i(31, texts, "", fields);
    writeMap(built, "Recent.w3x", recent);
    MapContents lua = sampleMap("Lua");
    fields.scriptLanguage = 1;
    lua.info = buildW3i(28, texts, "", fields);
    writeMap(built, "Lua.w3x", lua);
    const auto run = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.end(), {"--db", db});
        return cli(work.path(), arguments);
    };
    const auto found = [&](std::vector<std::string> arguments) {
        std::vector<std::string> names;
        std::istringstream lines(run(arguments).out);
        for (std::string line; std::getline(lines, line);) {
            if (!line.starts_with(" ")) {
                names.push_back(fs::path(line).filename().string());
            }
        }
        return names;
    };
    ASSERT_EQ(run({"index", sharedMapsDir().string()}).exitCode, 0);
    ASSERT_EQ(run({"index", built.string()}).exitCode, 0);

    // A layout whatever its computers ("Capture The Flag Arena" has two), in either order.
    EXPECT_THAT(found({"find", "--teams", "5v5"}),
                UnorderedElementsAre("Capture The Flag Arena v1.3.w3x"));
    EXPECT_THAT(found({"find", "--teams", "coop-10"}),
                UnorderedElementsAre("Mini TD v3.3B Protected.w3x"));
    EXPECT_THAT(found({"find", "--teams", "free-2"}), UnorderedElementsAre("(2)BootyBay.w3m"));
    EXPECT_THAT(found({"find", "--teams", "2v1"}), UnorderedElementsAre("Recent.w3x", "Lua.w3x"));
    EXPECT_EQ(run({"find", "--teams", "4v4v4"}).exitCode, 1);
    const ProgramRun wrong = run({"find", "--teams", "5 v 5"});
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_THAT(wrong.err, HasSubstr("--teams prend une répartition"));
    EXPECT_THAT(found({"find", "--script", "lua"}), UnorderedElementsAre("Lua.w3x"));
    EXPECT_EQ(run({"find", "--script", "python"}).exitCode, 2);
    // The players are the user slots: the built maps have three, and a computer.
    EXPECT_THAT(found({"find", "--players", "3"}), UnorderedElementsAre("Recent.w3x", "Lua.w3x"));

    // An empty program states no version: nothing is claimed.
    const ProgramRun noVersion = run({"find", "--playable"});
    EXPECT_EQ(noVersion.exitCode, 9);
    EXPECT_THAT(noVersion.err, HasSubstr("rien n'est affirmé"));
    game.setProgramVersion({1, 26, 0, 6401});
    std::vector<std::string> real;
    for (const fs::path& file : sharedMapFiles()) {
        real.push_back(file.filename().string());
    }
    EXPECT_THAT(found({"find", "--playable"}), ::testing::UnorderedElementsAreArray(real));
    game.setProgramVersion({1, 31, 1, 12173});
    real.push_back("Lua.w3x");
    EXPECT_THAT(found({"find", "--playable"}), ::testing::UnorderedElementsAreArray(real));
    EXPECT_THAT(found({"find", "--playable", "--teams", "2v1"}), UnorderedElementsAre("Lua.w3x"));

    const nlohmann::json recentJson =
        nlohmann::json::parse(run({"find", "--teams", "2v1", "--script", "jass", "--json"}).out);
    ASSERT_EQ(recentJson.size(), 1u);
    const nlohmann::json expected = {{"maxPlayers", 3},
                                     {"computerSlots", 1},
                                     {"layout", "1v2"},
                                     {"leastGameVersion", "1.32"},
                                     {"leastGameVersionCause", "format"},
                                     {"script", "jass"},
                                     {"savedWith", "1.31.1"}};
    for (const auto& [key, value] : expected.items()) {
        EXPECT_EQ(recentJson[0][key], value) << key;
    }
}

} // namespace
} // namespace tolvane::test
