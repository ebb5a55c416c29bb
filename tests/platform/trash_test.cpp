#include "platform/trash.h"
#include "tests/support/current_directory_guard.h"
#include "tests/support/environment_guard.h"
#include "tests/support/file_contents.h"
#include "tests/support/test_paths.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tolvane {
namespace {

namespace fs = std::filesystem;

// The session's home and data folders in a temporary folder, set before the trash first looks
// at them, so that the test's trash is a trash of its own on the same disk as the files.
class DesktopTrashTest : public testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(home / "data");
        for (const char* name : {"HOME", "XDG_DATA_HOME"}) {
            if (const char* value = std::getenv(name)) {
                saved_.emplace_back(name, value);
            }
        }
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("XDG_DATA_HOME");
        for (const auto& [name, value] : saved_) {
            ::setenv(name.c_str(), value.c_str(), 1);
        }
    }

    test::TempDir temp;
    fs::path home = fs::canonical(temp.path());
    DesktopTrash trash;

  private:
    std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(DesktopTrashTest, MovesAnEntryWithItsExactNameAndSaysWhyWhenItCannot) {
    const std::string name = "caf\xe9 (\xb0\xa1).w3x"; // bytes that are no UTF-8
    test::writeFile(home / name, "map bytes");
    fs::create_directory(home / "empty");

    for (const std::string& entry : {name, std::string("empty")}) {
        const TrashResult result = trash.moveToTrash((home / entry).string());
        EXPECT_EQ(result.outcome, TrashOutcome::Moved) << result.reason;
        EXPECT_FALSE(fs::exists(home / entry));
        EXPECT_TRUE(fs::exists(home / "data/Trash/files" / entry));
        EXPECT_TRUE(fs::exists(home / "data/Trash/info" / (entry + ".trashinfo")));
    }
    EXPECT_EQ(test::readFile(home / "data/Trash/files" / name), "map bytes");

    const TrashResult missing = trash.moveToTrash((home / "absent.w3x").string());
    EXPECT_EQ(missing.outcome, TrashOutcome::Missing);
    EXPECT_FALSE(missing.reason.empty());
}

TEST_F(DesktopTrashTest, AFolderGoesWholeUnderAFreeNameAndALinkGoesAsTheLink) {
    const auto trashFolder = [&](const std::string& content) {
        test::writeFile(home / "maps/sub/m.w3x", content);
        const TrashResult result = trash.moveToTrash((home / "maps").string());
        EXPECT_EQ(result.outcome, TrashOutcome::Moved) << result.reason;
        EXPECT_FALSE(fs::exists(home / "maps"));
    };
    fs::create_directories(home / "maps/sub");
    trashFolder("first");
    fs::create_directories(home / "maps/sub");
    trashFolder("second");

    // Two folders of one name: each keeps its content under a name of its own, and each info
    // file says where its folder came from.
    std::vector<std::string> contents;
    for (const auto& entry : fs::directory_iterator(home / "data/Trash/files")) {
        const std::string name = entry.path().filename().string();
        contents.push_back(test::readFile(entry.path() / "sub/m.w3x"));
        const std::string info = test::readFile(home / "data/Trash/info" / (name + ".trashinfo"));
        EXPECT_NE(info.find("Path=" + (home / "maps").string() + "\n"), std::string::npos) << info;
    }
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"first", "second"}));

    fs::create_directories(home / "target");
    test::writeFile(home / "target/t.w3x", "kept");
    fs::create_directory_symlink(home / "target", home / "link");
    const TrashResult link = trash.moveToTrash((home / "link").string());
    EXPECT_EQ(link.outcome, TrashOutcome::Moved) << link.reason;
    EXPECT_TRUE(fs::is_symlink(home / "data/Trash/files/link"));
    EXPECT_EQ(test::readFile(home / "target/t.w3x"), "kept");
}

TEST_F(DesktopTrashTest, SaysWhereTheEntryWentAndPutsItBackNeverOverAnother) {
    // Two entries of one name: each is found again as itself, not as the other.
    for (const std::string content : {"first", "second"}) {
        test::writeFile(home / "m.w3x", content);
        const TrashResult result = trash.moveToTrash((home / "m.w3x").string());
        ASSERT_EQ(result.outcome, TrashOutcome::Moved) << result.reason;
        ASSERT_EQ(fs::path(result.trashedPath).parent_path(), home / "data/Trash/files");
        EXPECT_EQ(test::readFile(result.trashedPath), content);
        EXPECT_TRUE(fs::exists(home / "data/Trash/info" /
                               (fs::path(result.trashedPath).filename().string() + ".trashinfo")));
        if (content == "first") {
            test::writeFile(home / "m.w3x", "taken");
            errno = 0;
            EXPECT_FALSE(trash.restore(result.trashedPath, (home / "m.w3x").string()));
            EXPECT_EQ(errno, EEXIST);
            EXPECT_EQ(test::readFile(home / "m.w3x"), "taken");
            EXPECT_EQ(test::readFile(result.trashedPath), "first");
            fs::remove(home / "m.w3x");
            continue;
        }
        const std::string info = (home / "data/Trash/info" /
                                  (fs::path(result.trashedPath).filename().string() + ".trashinfo"))
                                     .string();
        ASSERT_TRUE(trash.restore(result.trashedPath, (home / "back.w3x").string()));
        EXPECT_EQ(test::readFile(home / "back.w3x"), "second");
        EXPECT_FALSE(fs::exists(result.trashedPath));
        EXPECT_FALSE(fs::exists(info));
    }

    fs::create_directories(home / "folder/sub");
    test::writeFile(home / "folder/sub/x.w3x", "inside");
    const TrashResult folder = trash.moveToTrash((home / "folder").string());
    ASSERT_EQ(folder.outcome, TrashOutcome::Moved) << folder.reason;
    ASSERT_TRUE(trash.restore(folder.trashedPath, (home / "folder").string()));
    EXPECT_EQ(test::readFile(home / "folder/sub/x.w3x"), "inside");
}

// GLib keeps the first data folder it works out, so each environment is tried in a fresh
// process. A relative $XDG_DATA_HOME or $HOME must never make a trash under the current folder.
TEST(DesktopTrashLocation, ARelativeDataFolderOrHomeTakesNothing) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    test::TempDir temp;
    const fs::path folder = fs::canonical(temp.path());
    test::writeFile(folder / "map.w3x", "map bytes");
    test::CurrentDirectoryGuard back;
    fs::current_path(folder);
    struct Case {
        std::optional<std::string> home;
        std::optional<std::string> dataHome;
    };
    const std::vector<Case> cases = {
        {folder.string(), "relative-data"},
        {"relative-home", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        test::EnvironmentGuard home("HOME", c.home);
        test::EnvironmentGuard data("XDG_DATA_HOME", c.dataHome);
        EXPECT_EXIT(
            {
                DesktopTrash trash;
                const TrashResult result = trash.moveToTrash((folder / "map.w3x").string());
                std::fprintf(stderr, "%s\n", result.reason.c_str());
                std::exit(result.outcome == TrashOutcome::NoTrash ? 0 : 1);
            },
            testing::ExitedWithCode(0), "corbeille")
            << c.home.value_or("(unset)") << " " << c.dataHome.value_or("(unset)");
        EXPECT_TRUE(fs::exists(folder / "map.w3x"));
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    }
}

} // namespace
} // namespace tolvane
