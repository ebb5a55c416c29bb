/*
 * Checks where the user's settings file belongs and which settings file a launch ends up using.
 * The first test varies environment variables alone and needs no disk. The fixture's tests work on
 * real folders: they pass chooseSettingsFile a requested name, empty when none was given, and a
 * launch folder, then check both the path it returns and what it created, copied or left alone.
 */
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

TEST_F(ChooseSettingsFile, WhenTheUsersFileCannotBeMadeTheLaunchFoldersOwnIsUsed) {
    // A plain file named "config" makes it impossible to create config/tolvane below it.
    test::writeFile(root / "config", "a file where the folder should be");
    test::writeFile(launch / "Tolvane.ini", "[/maps]\n");
    EXPECT_EQ(chooseSettingsFile("", launch.string()), (launch / "Tolvane.ini").string());
}

} // namespace
} // namespace tolvane
