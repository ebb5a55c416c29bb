#include "platform/filesystem.h"
#include "platform/profile.h"
#include "shell/startup.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/archive_builder.h"
#include "tests/support/current_directory_guard.h"
#include "tests/support/environment_guard.h"
#include "tests/support/map_members.h"
#include "tests/support/test_paths.h"
#include "version.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tolvane {
namespace {

namespace fs = std::filesystem;

TEST(LaunchArguments, SettingsOptionAndPath) {
    struct Case {
        std::vector<std::string> arguments;
        std::optional<std::string> path;
        std::string settings;
    };
    const std::vector<Case> cases = {
        {{}, std::nullopt, ""},
        {{"map.w3x"}, "map.w3x", ""},
        {{"map.w3x", "other.w3x"}, "map.w3x", ""},
        {{"--settings", "my.ini", "map.w3x"}, "map.w3x", "my.ini"},
        {{"map.w3x", "--settings=my.ini"}, "map.w3x", "my.ini"},
        {{"--", "--settings"}, "--settings", ""},
        {{"--", "--help", "--version"}, "--help", ""},
        {{"-"}, "-", ""},
    };
    for (const Case& c : cases) {
        std::vector<char*> argv;
        for (const std::string& argument : c.arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        const LaunchRequest request = parseLaunchArguments(argv);
        const std::string shown = testing::PrintToString(c.arguments);
        ASSERT_TRUE(request.open) << shown << request.err;
        EXPECT_EQ(request.open->path, c.path) << shown;
        EXPECT_EQ(request.open->settingsFile, c.settings) << shown;
        EXPECT_EQ(request.out + request.err, "") << shown;
    }
}

TEST(LaunchArguments, HelpVersionAndUsageErrorsAnswerInsteadOfTheWindow) {
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string outStart; // what standard output starts with
        std::string err;      // what standard error holds
    };
    const std::string help = "tolvane : parcourir les fichiers de cartes Warcraft III\n"
                             "Utilisation: tolvane [OPTIONS] [PATH...]\n";
    const std::string hint = "\nPour en savoir plus : --help\n";
    const std::vector<Case> cases = {
        {{"--help"}, 0, help, ""},
        {{"-h"}, 0, help, ""},
        {{"map.w3x", "--help"}, 0, help, ""},
        {{"--bogus", "--help"}, 0, help, ""},
        {{"--version"}, 0, std::string("tolvane ") + Version + "\n", ""},
        {{"--bogus"}, 2, "", "tolvane: argument inattendu : --bogus" + hint},
        {{"map.w3x", "-x"}, 2, "", "tolvane: argument inattendu : -x" + hint},
        {{"-x", "-y"}, 2, "", "tolvane: arguments inattendus : -x -y" + hint},
        {{"--settings"}, 2, "", "tolvane: --settings attend 1 valeur" + hint},
        {{"--settings="}, 2, "", "tolvane: --settings attend 1 valeur" + hint},
        {{"--settings", ""},
         2,
         "",
         "tolvane: --settings: le fichier de réglages à utiliser manque" + hint},
    };
    for (const Case& c : cases) {
        std::vector<char*> argv;
        for (const std::string& argument : c.arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        const LaunchRequest request = parseLaunchArguments(argv);
        const std::string shown = testing::PrintToString(c.arguments);
        EXPECT_FALSE(request.open) << shown;
        EXPECT_EQ(request.exitCode, c.exitCode) << shown;
        EXPECT_TRUE(request.out.starts_with(c.outStart)) << shown << request.out;
        EXPECT_EQ(request.out.empty(), c.outStart.empty()) << shown;
        EXPECT_EQ(request.err, c.err) << shown;
    }
}

// A launch folder, the user's configuration folder (XDG_CONFIG_HOME) and a Wine prefix
// (WINEPREFIX points at it) in a temporary tree; the prefix holds the game's registry entry
// only when a test writes it.
class StartUp : public testing::Test {
  protected:
    StartUp() {
        fs::create_directories(root / "launch");
        fs::create_directories(root / "prefix/drive_c/Games/Warcraft III/Maps");
        fs::create_directories(root / "elsewhere");
        if (const char* saved = std::getenv("WINEPREFIX")) {
            savedPrefix_ = saved;
        }
        ::setenv("WINEPREFIX", (root / "prefix").c_str(), 1);
        setCurrentDirectory((root / "launch").string());
    }
    ~StartUp() override {
        if (savedPrefix_) {
            ::setenv("WINEPREFIX", savedPrefix_->c_str(), 1);
        } else {
            ::unsetenv("WINEPREFIX");
        }
    }

    void registerGame() {
        std::ofstream(root / "prefix/user.reg")
            << "WINE REGISTRY Version 2\n\n[Software\\\\Blizzard Entertainment\\\\Warcraft III] "
               "1\n\"InstallPath\"=\"C:\\\\Games\\\\Warcraft III\"\n";
    }
    void storePath(const std::string& folder) {
        fs::create_directories(root / "config/tolvane");
        ASSERT_TRUE(writeProfileString("_Prefs_", "Path", folder, userSettings));
    }

    test::CurrentDirectoryGuard guard;
    test::TempDir temp;
    fs::path root = fs::canonical(temp.path());
    test::EnvironmentGuard config{"XDG_CONFIG_HOME", (root / "config").string()};
    std::string userSettings = (root / "config/tolvane/Tolvane.ini").string();
    std::string launchSettings = (root / "launch/Tolvane.ini").string();
    ShellState state;

  private:
    std::optional<std::string> savedPrefix_;
};

TEST_F(StartUp, WithoutGameOrSettingsTheLaunchFolderStaysAndShutdownStoresTheLastFolder) {
    startUp(state);
    EXPECT_EQ(state.settingsPath, userSettings);
    EXPECT_EQ(state.launchFolder, (root / "launch").string());
    EXPECT_EQ(currentDirectory(), (root / "launch").string());
    EXPECT_FALSE(fs::exists(launchSettings));
    EXPECT_EQ(startFolder(state.settingsPath, state.launchFolder), (root / "launch").string());

    setCurrentDirectory((root / "elsewhere").string());
    shutDown(state);
    EXPECT_EQ(getProfileString("_Prefs_", "Path", "", PathCapacity, userSettings),
              (root / "elsewhere").string());
    EXPECT_FALSE(fs::exists(launchSettings));
}

TEST_F(StartUp, TheLaunchFoldersOldSettingsAreTakenAndAGivenFileIsUsedFromTheLaunchFolder) {
    ASSERT_TRUE(
        writeProfileString("_Prefs_", "Path", (root / "elsewhere").string(), launchSettings));
    startUp(state);
    EXPECT_EQ(state.settingsPath, userSettings);
    EXPECT_EQ(currentDirectory(), (root / "elsewhere").string());
    EXPECT_TRUE(fs::exists(launchSettings));

    setCurrentDirectory((root / "launch").string());
    LaunchArguments arguments;
    arguments.settingsFile = "mine.ini";
    startUp(state, arguments);
    EXPECT_EQ(state.settingsPath, (root / "launch/mine.ini").string());
    EXPECT_EQ(currentDirectory(), (root / "launch").string());
}

TEST_F(StartUp, TheGamesMapsFolderIsTheDefault) {
    registerGame();
    startUp(state);
    EXPECT_EQ(currentDirectory(), (root / "prefix/drive_c/Games/Warcraft III/Maps").string());
    EXPECT_EQ(state.settingsPath, userSettings);
}

TEST_F(StartUp, AStoredPathWinsAndAVanishedOneLeavesTheLaunchFolder) {
    registerGame();
    storePath((root / "elsewhere").string());
    startUp(state);
    EXPECT_EQ(currentDirectory(), (root / "elsewhere").string());

    setCurrentDirectory((root / "launch").string());
    storePath((root / "deleted").string());
    startUp(state);
    EXPECT_EQ(currentDirectory(), (root / "launch").string());
}

TEST_F(StartUp, LongStoredPathsAreReadWhole) {
    fs::path deep = root / "elsewhere";
    for (int i = 0; i < 8; ++i) {
        deep /= std::string(40, static_cast<char>('a' + i));
    }
    fs::create_directories(deep);
    ASSERT_GT(deep.string().size(), 260u);
    storePath(deep.string());
    startUp(state);
    EXPECT_EQ(currentDirectory(), deep.string());
}

// What `tolvane PATH` is given, taken from the launch folder, and where it opens.
struct TargetCase {
    std::string path;
    std::string folder; // under root
    std::string entry;
};

TEST_F(StartUp, APathOpensOnItsFolderWithItSelectedAndAFolderOnItself) {
    fs::create_directories(root / "launch/Maps/Sub");
    std::ofstream(root / "launch/Maps/Alpha.w3x") << "map";
    fs::create_directories(root / "launch/Maps/Hero Arena.w3x");
    std::ofstream(root / "launch/Maps/Hero Arena.w3x/war3map.w3i") << "info";
    std::ofstream(root / "launch/Maps/Ma carte \xC3\xA9t\xC3\xA9.w3x") << "map";
    const std::vector<TargetCase> cases = {
        {"Maps/Alpha.w3x", "launch/Maps", "Alpha.w3x"},
        {(root / "launch/Maps/Alpha.w3x").string(), "launch/Maps", "Alpha.w3x"},
        {"Maps/Sub/../Alpha.w3x", "launch/Maps", "Alpha.w3x"},
        {"./Maps/Ma carte \xC3\xA9t\xC3\xA9.w3x", "launch/Maps", "Ma carte \xC3\xA9t\xC3\xA9.w3x"},
        {"Maps", "launch/Maps", ""},
        {"Maps/Sub/", "launch/Maps/Sub", ""},
        // A folder map opens as a map, selected in its folder.
        {"Maps/Hero Arena.w3x", "launch/Maps", "Hero Arena.w3x"},
        {"Maps/Hero Arena.w3x/", "launch/Maps", "Hero Arena.w3x"},
        {"..", "", ""},
    };
    for (const TargetCase& test : cases) {
        const StartTarget target = chooseStartTarget(test.path);
        EXPECT_EQ(target.folder,
                  test.folder.empty() ? root.string() : (root / test.folder).string())
            << test.path;
        EXPECT_EQ(target.entry, test.entry) << test.path;
        EXPECT_EQ(target.message, "") << test.path;
    }
    EXPECT_EQ(chooseStartTarget("/").folder, "/");
}

TEST_F(StartUp, APathThatCannotBeOpenedIsRefusedWithAMessage) {
    ASSERT_EQ(::mkfifo((root / "launch/fifo.w3x").c_str(), 0600), 0);
    std::ofstream(root / "launch/Alpha.w3x") << "map";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"gone.w3x", "Impossible d'ouvrir « gone.w3x » : ce fichier ou dossier n'existe pas."},
        {"", "Impossible d'ouvrir «  » : ce fichier ou dossier n'existe pas."},
        {"Alpha.w3x/", "Impossible d'ouvrir « Alpha.w3x/ » : ce fichier ou dossier n'existe pas."},
        {"fifo.w3x", "Impossible d'ouvrir « fifo.w3x » : ce n'est ni un fichier ni un dossier."},
        {"/dev/null", "Impossible d'ouvrir « /dev/null » : ce n'est ni un fichier ni un dossier."},
    };
    for (const auto& [path, message] : cases) {
        const StartTarget target = chooseStartTarget(path);
        EXPECT_EQ(target.folder, "") << path;
        EXPECT_EQ(target.entry, "") << path;
        EXPECT_EQ(target.message, message) << path;
    }
    if (::geteuid() != 0) { // the superuser reads everything
        fs::permissions(root / "launch/Alpha.w3x", fs::perms::none);
        EXPECT_EQ(chooseStartTarget("Alpha.w3x").message,
                  "Impossible d'ouvrir « Alpha.w3x » : vous n'avez pas le droit de le lire.");
    }
}

TEST_F(StartUp, APathWinsOverTheStoredFolderAndOneThatCannotBeOpenedLeavesIt) {
    fs::create_directories(root / "launch/Maps");
    std::ofstream(root / "launch/Maps/Alpha.w3x") << "map";
    storePath((root / "elsewhere").string());

    const StartTarget opened = startUp(state, {"Maps/Alpha.w3x", ""});
    EXPECT_EQ(currentDirectory(), (root / "launch/Maps").string());
    EXPECT_EQ(state.settingsPath, userSettings);
    EXPECT_EQ(opened.entry, "Alpha.w3x");
    EXPECT_EQ(opened.message, "");

    setCurrentDirectory((root / "launch").string());
    const StartTarget refused = startUp(state, {"gone.w3x", ""});
    EXPECT_EQ(currentDirectory(), (root / "elsewhere").string());
    EXPECT_EQ(state.settingsPath, userSettings);
    EXPECT_EQ(refused.entry, "");
    EXPECT_NE(refused.message, "");

    setCurrentDirectory((root / "launch").string());
    EXPECT_EQ(startUp(state).message, "");
    EXPECT_EQ(currentDirectory(), (root / "elsewhere").string());
}

using StartTargetShown = test::ShellTest;

TEST_F(StartTargetShown, TheEntryIsSelectedWithItsSummaryAndAMessageIsShown) {
    for (const char* name : {"Alpha", "Beta"}) {
        test::ArchiveBuilder builder;
        builder.add("war3map.w3i", test::buildW3i(25, {name, "", "", "", "", "", ""}));
        makeFolder("Maps");
        test::writeArchiveFile(root / "Maps", std::string(name) + ".w3x", builder.bytes());
    }
    start("Maps");
    ASSERT_EQ(window.selectedText(IdUpperList), "..");

    showStartTarget(shell, StartTarget{path("Maps"), "Beta.w3x", ""});
    EXPECT_EQ(window.selectedText(IdUpperList), "Beta.w3x");
    EXPECT_EQ(window.controlText(IdMapName), "Nom : Beta");
    EXPECT_TRUE(window.messageBoxes.empty());

    showStartTarget(shell, StartTarget{"", "", "Impossible d'ouvrir « x » : raison."});
    ASSERT_EQ(window.messageBoxes.size(), 1u);
    EXPECT_EQ(window.messageBoxes[0].text, "Impossible d'ouvrir « x » : raison.");
    EXPECT_EQ(window.messageBoxes[0].caption, "Tolvane");
    EXPECT_EQ(window.messageBoxes[0].kind, MessageBoxKind::OkWarning);
    EXPECT_EQ(window.selectedText(IdUpperList), "Beta.w3x");
}

} // namespace
} // namespace tolvane
