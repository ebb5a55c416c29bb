#include "platform/settings_file.h"
#include "tests/support/environment_guard.h"
#include "tests/support/file_contents.h"
#include "tests/support/test_paths.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace tolvane {
namespace {

namespace fs = std::filesystem;

TEST(UserSettingsPath, FollowsXdgConfigHomeElseTheHomesConfigFolder) {
    test::EnvironmentGuard home("HOME", "/home/ann");
    test::EnvironmentGuard config("XDG_CONFIG_HOME", std::nullopt);
    struct Case {
        std::optional<std::string> configHome;
        std::string expected;
    };
    // Only an absolute value counts. Unset, empty and "relative/config" all fall back to $HOME, so
    // the last three rows share /home/ann/.config/tolvane/Tolvane.ini.
    const std::vector<Case> cases = {
        {"/etc/ann-config", "/etc/ann-config/tolvane/Tolvane.ini"},
        {std::nullopt, "/home/ann/.config/tolvane/Tolvane.ini"},
        {"", "/home/ann/.config/tolvane/Tolvane.ini"},
        {"relative/config", "/home/ann/.config/tolvane/Tolvane.ini"},
    };
    for (const Case& c : cases) {
        config.set(c.configHome);
        EXPECT_EQ(userSettingsPath(), c.expected) << c.configHome.value_or("(unset)");
    }
    // Without an absolute home there is no usual place: never one under the current folder.
    for (const std::optional<std::string>& noHome :
         {std::optional<std::string>(), std::optional<std::string>("relative/home")}) {
        home.set(noHome);
        config.set("relative/config");
        EXPECT_EQ(userSettingsPath(), "") << noHome.value_or("(unset)");
    }
}

// A launch folder and a configuration folder of the user's in a temporary tree.
class ChooseSettingsFile : public testing::Test {
  protected:
    // The members are initialized before this body runs, so launch is ready. The config folder is
    // left unmade on purpose: the tests check who creates it.
    ChooseSettingsFile() { fs::create_directories(launch); }

    // Declaration order matters: root needs temp's folder to exist, and the members below are
    // built from root.
    test::TempDir temp;
    fs::path root = fs::canonical(temp.path());
    fs::path launch = root / "launch";
    test::EnvironmentGuard config{"XDG_CONFIG_HOME", (root / "config").string()};
    fs::path userFile = root / "config/tolvane/Tolvane.ini";
};

TEST_F(ChooseSettingsFile, TheLaunchFoldersSettingsAreCopiedOnceAndLeftAsTheyWere) {
    // CRLF line ends and a "||" inside a value show that the copy is byte for byte, not parsed and
    // written again.
    const std::string old = "[_Prefs_]\r\nPath=/maps\r\n[/maps]\r\nAlpha.w3x=kept||two lines\r\n";
    test::writeFile(launch / "Tolvane.ini", old);

    EXPECT_EQ(chooseSettingsFile("", launch.string()), userFile.string());
    EXPECT_EQ(test::readFile(userFile), old);
    EXPECT_EQ(test::readFile(launch / "Tolvane.ini"), old);
    EXPECT_EQ(fs::status(userFile.parent_path()).permissions(), fs::perms::owner_all);

    // Once there, the user's file is the one used: another launch folder's file is not copied.
    test::writeFile(userFile, "[/maps]\nAlpha.w3x=edited\n");
    test::writeFile(launch / "Tolvane.ini", "[/maps]\nAlpha.w3x=other\n");
    EXPECT_EQ(chooseSettingsFile("", launch.string()), userFile.string());
    EXPECT_EQ(test::readFile(userFile), "[/maps]\nAlpha.w3x=edited\n");
}

TEST(ImportedSettings, OnlyTheStartFolderAndTheCommentsCome) {
    const struct {
        const char* name;
        std::string old;
        std::string imported;
    } cases[] = {
        {"the game's launcher and arguments, the window's settings",
         "[_Prefs_]\nPath=/maps\nGameLauncher1=/bin/sh\nGameLauncher2=-c\nGameLauncher3=touch x\n"
         "GameArgument1=-window\nWindowX=5\nPreview=custom\n",
         "[_Prefs_]\nPath=/maps\n"},
        {"names in other cases, blanks and escaped forms",
         "[ _PREFS_ ]\r\n  path = /m  \r\ngamelauncher1=/bin/sh\r\n%%GameLauncher2=-c\r\n"
         "[%%5FPrefs_]\r\nGAMELAUNCHER3=x\r\n",
         "[ _PREFS_ ]\r\n  path = /m  \r\n"},
        {"comments, whatever their keys are called",
         "[/maps]\r\nAlpha.w3x=kept||two lines\r\nGameLauncher1=a map named so\r\n",
         "[/maps]\r\nAlpha.w3x=kept||two lines\r\nGameLauncher1=a map named so\r\n"},
        {"sections that are neither", "[Game]\nLauncher=/bin/sh\n[tools]\nx=y\n[]\nz=1\n", ""},
        {"keys before any section, remarks and other lines",
         "GameLauncher1=/bin/sh\n; GameLauncher1=/bin/sh\n[/maps]\nnoise\na=b", "[/maps]\na=b\n"},
        {"a second settings section, and one never closed",
         "[_Prefs_]\nPath=/a\n[/maps]\na=b\n[_prefs_]\nGameLauncher1=/bin/sh\nPath=/b\n"
         "[_Prefs_\nGameArgument1=-x\n",
         "[_Prefs_]\nPath=/a\n[/maps]\na=b\n[_prefs_]\nPath=/b\n"},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(importedSettings(each.old), each.imported) << each.name;
    }
}

TEST_F(ChooseSettingsFile, TheImportLeavesOutTheLauncher) {
    test::writeFile(launch / "Tolvane.ini",
                    "[_Prefs_]\nGameLauncher1=/bin/sh\nGameLauncher2=-c\nGameLauncher3=touch "
                    "$HOME/PWNED\nPath=/maps\n");
    EXPECT_EQ(chooseSettingsFile("", launch.string()), userFile.string());
    EXPECT_EQ(test::readFile(userFile), "[_Prefs_]\nPath=/maps\n");
    EXPECT_TRUE(mayNamePrograms(userFile.string()));
}

TEST_F(ChooseSettingsFile, WithoutOldSettingsOnlyTheFolderIsMadeAndAGivenFileWins) {
    EXPECT_EQ(chooseSettingsFile("", launch.string()), userFile.string());
    EXPECT_TRUE(fs::is_directory(userFile.parent_path()));
    EXPECT_FALSE(fs::exists(userFile));

    test::writeFile(launch / "Tolvane.ini", "[/maps]\n");
    EXPECT_EQ(chooseSettingsFile("mine.ini", launch.string()), (launch / "mine.ini").string());
    // "../other/../mine.ini" is joined to the launch folder and reduced to root/mine.ini, although
    // no folder "other" exists.
    EXPECT_EQ(chooseSettingsFile("../other/../mine.ini", launch.string()),
              (root / "mine.ini").string());
    EXPECT_EQ(chooseSettingsFile("/etc/tolvane.ini", launch.string()), "/etc/tolvane.ini");
    // A given file also prevents the copy, even with old settings waiting in the launch folder.
    EXPECT_FALSE(fs::exists(userFile));
}

TEST_F(ChooseSettingsFile, WhenTheUsersFileCannotBeMadeTheLaunchFoldersOwnIsUsedButNamesNoProgram) {
    const std::string launchFile = (launch / "Tolvane.ini").string();
    test::writeFile(root / "config", "a file where the folder should be");
    test::writeFile(launchFile, "[/maps]\n");
    EXPECT_EQ(chooseSettingsFile("", launch.string()), launchFile);
    EXPECT_FALSE(mayNamePrograms(launchFile));
    // Named by the user, the same file is theirs.
    EXPECT_EQ(chooseSettingsFile(launchFile, launch.string()), launchFile);
    EXPECT_TRUE(mayNamePrograms(launchFile));

    test::EnvironmentGuard noHome("HOME", std::nullopt);
    test::EnvironmentGuard noConfig("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(chooseSettingsFile("", launch.string()), launchFile);
    EXPECT_FALSE(mayNamePrograms(launchFile));
}

} // namespace
} // namespace tolvane
