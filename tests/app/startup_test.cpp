#include "app/startup.h"
#include "platform/filesystem.h"
#include "platform/profile.h"
#include "tests/support/current_directory_guard.h"
#include "tests/support/test_paths.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace tolvane {
namespace {

namespace fs = std::filesystem;

TEST(SettingsFilePath, SitsInTheLaunchFolder) {
    EXPECT_EQ(settingsFilePath("/"), "/Tolvane.ini");
    EXPECT_EQ(settingsFilePath("/home/me/maps"), "/home/me/maps/Tolvane.ini");
    EXPECT_EQ(settingsFilePath(""), "");
    EXPECT_EQ(defaultStartFolder(""), "");
    EXPECT_EQ(defaultStartFolder("/games/wc3"), "/games/wc3/Maps");
}

// A launch folder and a Wine prefix (WINEPREFIX points at it) in a temporary tree; the prefix
// holds the game's registry entry only when a test writes it.
class StartUp : public testing::Test {
  protected:
    // The members are initialised before this body runs, so root exists and config has been set up
    // already.
    StartUp() {
        fs::create_directories(root / "launch");
        fs::create_directories(root / "prefix/drive_c/Games/Warcraft III/Maps");
        fs::create_directories(root / "elsewhere");
        // The text is copied into savedPrefix_ because the pointer from getenv may no longer be
        // valid after setenv.
        if (const char* saved = std::getenv("WINEPREFIX")) {
            savedPrefix_ = saved;
        }
        ::setenv("WINEPREFIX", (root / "prefix").c_str(), 1);
        // Comes after the folders are made, and makes this the launch folder that startUp will
        // record.
        setCurrentDirectory((root / "launch").string());
    }
    ~StartUp() override {
        // An unset variable is unset again rather than left as an empty one. This runs before the
        // members are destroyed, so WINEPREFIX no longer points into the tree when that goes.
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
        ASSERT_TRUE(writeProfileString("_Prefs_", "Path", folder, launchSettings));
    }

    test::CurrentDirectoryGuard guard;
    test::TempDir temp;
    fs::path root = fs::canonical(temp.path());
    std::string launchSettings = (root / "launch/Tolvane.ini").string();
    ShellState state;

  private:
    // Empty when WINEPREFIX was not set before the test.
    std::optional<std::string> savedPrefix_;
};

TEST_F(StartUp, WithoutGameOrSettingsTheLaunchFolderStaysAndShutdownStoresTheLastFolder) {
    startUp(state);
    EXPECT_EQ(state.settingsPath, launchSettings);
    EXPECT_EQ(currentDirectory(), (root / "launch").string());
    EXPECT_FALSE(fs::exists(launchSettings));

    setCurrentDirectory((root / "elsewhere").string());
    shutDown(state);
    EXPECT_EQ(getProfileString("_Prefs_", "Path", "", PathCapacity, launchSettings),
              (root / "elsewhere").string());
}

TEST_F(StartUp, TheGamesMapsFolderIsTheDefault) {
    registerGame();
    startUp(state);
    EXPECT_EQ(currentDirectory(), (root / "prefix/drive_c/Games/Warcraft III/Maps").string());
    EXPECT_EQ(state.settingsPath, launchSettings);
}

TEST_F(StartUp, AStoredPathWinsAndAVanishedOneLeavesTheLaunchFolder) {
    registerGame();
    storePath((root / "elsewhere").string());
    startUp(state);
    EXPECT_EQ(currentDirectory(), (root / "elsewhere").string());

    setCurrentDirectory((root / "launch").string());
    // The game is still registered, yet a stored folder that has vanished leads to the launch
    // folder and not to the game's Maps.
    storePath((root / "deleted").string());
    startUp(state);
    EXPECT_EQ(currentDirectory(), (root / "launch").string());
}

TEST_F(StartUp, LongStoredPathsAreReadWhole) {
    fs::path deep = root / "elsewhere";
    // Eight names of 40 letters with their slashes add 328 characters, so the path exceeds 260
    // whatever the temporary root's length, while no single name is too long for the file system.
    for (int i = 0; i < 8; ++i) {
        deep /= std::string(40, static_cast<char>('a' + i));
    }
    fs::create_directories(deep);
    ASSERT_GT(deep.string().size(), 260u);
    storePath(deep.string());
    startUp(state);
    EXPECT_EQ(currentDirectory(), deep.string());
}

} // namespace
} // namespace tolvane
