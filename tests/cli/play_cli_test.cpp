#include "cli/commands.h"
#include "cli/report.h"
#include "play/game.h"
#include "tests/mapinfo/map_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/environment_guard.h"
#include "tests/support/fake_game.h"
#include "tests/support/file_contents.h"

#include <algorithm>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace tolvane::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// A fake game, a map outside it and a settings file of the fixture; the user's configuration
// folder is the fake game's home, so that no test reaches the real one.
class PlayCliTest : public ::testing::Test {
  protected:
    PlayCliTest() {
        fs::create_directories(game_.root() / "collection");
        writeSampleMap(map());
    }

    // Gives only the path: the constructor writes the default map, and a test that wants another
    // name must write that file first.
    fs::path map(const std::string& name = "Arena.w3x") const {
        return game_.root() / "collection" / name;
    }
    std::string settings() const { return (game_.root() / "Tolvane.ini").string(); }

    static void writeSampleMap(const fs::path& path) {
        writeMap(path.parent_path(), path.filename().string(), sampleMap("Arena"));
    }

    ProgramRun run(const cli::PlayOptions& options) const {
        std::ostringstream out;
        std::ostringstream err;
        const int exitCode = cli::run(options, out, err);
        return {exitCode, out.str(), err.str()};
    }

    // Must be declared before config_: members are initialised in this order, and config_ asks
    // game_ for its home folder.
    FakeGame game_;
    EnvironmentGuard config_{"XDG_CONFIG_HOME", (game_.home() / ".config").string()};
};

TEST_F(PlayCliTest, DryRunPrintsTheEnvironmentAndTheCommandAndDoesNothing) {
    const std::string hostile = "a\"; rm -rf ~; \".w3x";
    writeSampleMap(map(hostile));
    ASSERT_TRUE(saveGameSettings(settings(), GameSettings{{}, {"-window"}}));

    const ProgramRun dry = run({map(hostile).string(), true, settings()});

    EXPECT_EQ(dry.exitCode, cli::ExitSuccess) << dry.err;
    EXPECT_EQ(dry.out, "WINEPREFIX=" + game_.prefix().string() + "\n" +
                           (game_.bin() / "wine").string() + "\n" +
                           (game_.gameFolder() / "Warcraft III.exe").string() +
                           "\n-loadfile\nMaps\\Download\\" + hostile + "\n-window\n");
    EXPECT_EQ(dry.err, "");
    EXPECT_FALSE(fs::exists(game_.download()));
    EXPECT_TRUE(game_.runs().empty());
}

TEST_F(PlayCliTest, NamesAndArgumentsAreShownVisiblyOneArgumentALine) {
    // Rings, goes back to the line's start, forges the lines of a second map, clears the screen.
    const std::string hostile = "a\x07\r\n-loadfile\nother.w3x\n\x1B[2J.w3x";
    const std::string shown = "a\\x07\\x0D\\x0A-loadfile\\x0Aother.w3x\\x0A\\x1B[2J.w3x";
    writeSampleMap(map(hostile));
    ASSERT_TRUE(saveGameSettings(settings(), GameSettings{{}, {"-window\x1B]0;t\x07"}}));

    const ProgramRun dry = run({map(hostile).string(), true, settings()});
    EXPECT_EQ(dry.exitCode, cli::ExitSuccess) << dry.err;
    EXPECT_EQ(dry.out, "WINEPREFIX=" + game_.prefix().string() + "\n" +
                           (game_.bin() / "wine").string() + "\n" +
                           (game_.gameFolder() / "Warcraft III.exe").string() +
                           "\n-loadfile\nMaps\\Download\\" + shown + "\n-window\\x1B]0;t\\x07\n");

    // Each failure is one line that shows the name as the listing does.
    const std::vector<std::string> failures = {
        run({(game_.root() / hostile).string(), true, settings()}).err,
        [&] {
            EnvironmentGuard prefix("WINEPREFIX", (game_.root() / hostile).string());
            return run({map(hostile).string(), false, settings()}).err;
        }(),
    };
    for (const std::string& err : failures) {
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(err.find_first_of("\x07\r\x1B"), std::string::npos) << err;
        EXPECT_THAT(err, HasSubstr(shown));
    }
    EXPECT_TRUE(game_.runs().empty());
}

TEST_F(PlayCliTest, PlayStartsWineOnceAndTheMapLandsInDownloadOnce) {
    // The second round finds the map already in Download. Waiting for the wine record of each
    // round makes the count exact, 1 and then 2, before the next start.
    for (int time = 1; time <= 2; ++time) {
        const ProgramRun played = run({map().string(), false, settings()});
        EXPECT_EQ(played.exitCode, cli::ExitSuccess) << played.err;
        EXPECT_EQ(played.out, "");
        ASSERT_EQ(game_.waitForRuns(time).size(), static_cast<size_t>(time));
    }
    for (const WineRun& each : game_.runs()) {
        EXPECT_EQ(each.arguments,
                  (std::vector<std::string>{(game_.gameFolder() / "Warcraft III.exe").string(),
                                            "-loadfile", "Maps\\Download\\Arena.w3x"}));
    }
    EXPECT_EQ(fs::directory_iterator(game_.download())->path().filename(), "Arena.w3x");
    EXPECT_EQ(std::distance(fs::directory_iterator(game_.download()), fs::directory_iterator()), 1);
}

TEST_F(PlayCliTest, AGameThatCannotStartExitsWith9AndSaysWhy) {
    // With this file gone the prefix no longer tells where the game is, so the command fails
    // before it creates the Download folder.
    fs::remove(game_.prefix() / "user.reg");
    const ProgramRun failed = run({map().string(), false, settings()});
    EXPECT_EQ(failed.exitCode, cli::ExitGameNotStarted);
    EXPECT_EQ(failed.out, "");
    EXPECT_THAT(failed.err, HasSubstr("tolvane-cli: " + map().string() + ": Le préfixe Wine « " +
                                      game_.prefix().string() + " » ne dit pas où le jeu"));
    EXPECT_FALSE(fs::exists(game_.download()));

    // A map that is no file is refused as the other commands refuse it.
    EXPECT_EQ(run({(game_.root() / "collection").string(), true, settings()}).exitCode,
              cli::ExitNotAnArchive);
}

TEST_F(PlayCliTest, AFileThatIsNoReadableMapIsRefusedAndNothingIsCopied) {
    const std::string whole = readFile(map());
    writeFile(map("Cut.w3x"), whole.substr(0, whole.size() / 2));
    writeFile(map("Empty.w3x"), "");
    writeFile(map("README.w3x"), "Thanks for downloading!");
    const struct {
        const char* name;
        int exitCode;
        const char* says;
    } cases[] = {
        {"Cut.w3x", cli::ExitReadFailed, "n'est pas une carte lisible (Carte endommagée — coupée"},
        {"Empty.w3x", cli::ExitNotAnArchive, "(Carte endommagée — vide : 0 octet)"},
        {"README.w3x", cli::ExitNotAnArchive, "(Pas une carte : aucun en-tête d'archive"},
    };
    for (const auto& c : cases) {
        for (const bool dryRun : {true, false}) {
            const ProgramRun refused = run({map(c.name).string(), dryRun, settings()});
            EXPECT_EQ(refused.exitCode, c.exitCode) << c.name;
            EXPECT_THAT(refused.err, HasSubstr(std::string("« ") + c.name + " »")) << refused.err;
            EXPECT_THAT(refused.err, HasSubstr(c.says)) << refused.err;
            EXPECT_EQ(refused.out, "");
        }
    }
    EXPECT_FALSE(fs::exists(game_.download()));
    EXPECT_TRUE(game_.runs().empty());
}

TEST_F(PlayCliTest, TheProgramExitsWith9WithoutWineAnd0ForADryRun) {
    const std::vector<std::string> dryRun = {"play", "--dry-run", "--settings", settings(),
                                             map().string()};
    const ProgramRun dry = runProgram(TOLVANE_CLI_PATH, game_.root(), dryRun);
    EXPECT_EQ(dry.exitCode, 0) << dry.err;
    EXPECT_THAT(dry.out, HasSubstr("\n-loadfile\nMaps\\Download\\Arena.w3x\n"));

    // Set after the dry run, so only the second program run searches a PATH without wine.
    EnvironmentGuard noWine("PATH", game_.home().string());
    const ProgramRun failed = runProgram(TOLVANE_CLI_PATH, game_.root(),
                                         {"play", "--settings", settings(), map().string()});
    EXPECT_EQ(failed.exitCode, 9);
    EXPECT_THAT(failed.err, HasSubstr("Wine est introuvable"));
    EXPECT_TRUE(game_.runs().empty());
}

TEST_F(PlayCliTest, ATolvaneIniInTheFolderAToolStartsFromNamesNoProgram) {
    const fs::path pack = game_.root() / "pack";
    fs::create_directories(pack);
    writeSampleMap(pack / "m.w3x");
    writeFile(pack / "Tolvane.ini",
              "[_Prefs_]\nGameLauncher1=/bin/sh\nGameLauncher2=-c\nGameLauncher3=touch "
              "\"$HOME/PWNED\"\nGameArgument1=-window\nPath=/maps\n");
    writeFile(game_.home() / "not a folder", "");
    const struct {
        const char* name;
        fs::path config;                         // XDG_CONFIG_HOME
        std::optional<std::string> userSettings; // the user's file afterwards, when made
    } cases[] = {
        {"imported once", game_.home() / ".config", "[_Prefs_]\nPath=/maps\n"},
        {"read in place of the user's", game_.home() / "not a folder", std::nullopt},
    };
    size_t runs = 0;
    for (const auto& each : cases) {
        config_.set(each.config.string());
        runProgram(TOLVANE_CLI_PATH, pack, {"info", "m.w3x"});
        const ProgramRun played = runProgram(TOLVANE_CLI_PATH, pack, {"play", "m.w3x"});
        EXPECT_EQ(played.exitCode, 0) << each.name << ": " << played.err;
        const std::vector<WineRun> seen = game_.waitForRuns(++runs);
        EXPECT_FALSE(fs::exists(game_.home() / "PWNED")) << each.name;
        ASSERT_EQ(seen.size(), runs) << each.name;
        const fs::path userFile = each.config / "tolvane/Tolvane.ini";
        if (each.userSettings) {
            EXPECT_EQ(readFile(userFile), *each.userSettings) << each.name;
        }
    }
    for (const WineRun& each : game_.runs()) {
        EXPECT_EQ(each.arguments.back(), "Maps\\Download\\m.w3x") << "no argument was taken";
    }
}

} // namespace
} // namespace tolvane::test
