#include "play/detached_start.h"
#include "tests/support/current_directory_guard.h"
#include "tests/support/environment_guard.h"
#include "tests/support/file_contents.h"
#include "tests/support/test_paths.h"

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

namespace tolvane {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::writeFile;

// Waits (up to ten seconds) for the file at path to appear, and gives its content.
std::string waitForFile(const fs::path& path) {
    for (int tries = 0; tries < 1000 && !fs::exists(path); ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return readFile(path);
}

class DetachedStart : public testing::Test {
  protected:
    // A program that writes its environment variable TOLVANE_VALUE, its working folder and its
    // arguments, one a line, to the file "out" of the test's folder.
    void SetUp() override {
        writeFile(program, "#!/bin/sh\nprintf '%s\\n' \"$TOLVANE_VALUE\" \"$(pwd -P)\" \"$@\" > " +
                               (folder / "out.part").string() + " && mv " +
                               (folder / "out.part").string() + " " + (folder / "out").string() +
                               "\n");
        fs::permissions(program, fs::perms::owner_all);
        fs::create_directory(folder / "work");
    }

    test::TempDir temporary;
    fs::path folder = fs::canonical(temporary.path());
    fs::path program = folder / "program";
};

TEST_F(DetachedStart, TheProgramGetsItsArgumentsAsTheyAreInItsFolderWithTheChangedEnvironment) {
    const test::EnvironmentGuard value("TOLVANE_VALUE", "the caller's");
    ASSERT_TRUE(startDetached({program.string(), "two words", "$(touch x)", ""},
                              {"TOLVANE_VALUE=the program's"}, (folder / "work").string()));
    EXPECT_EQ(waitForFile(folder / "out"),
              "the program's\n" + (folder / "work").string() + "\ntwo words\n$(touch x)\n\n");
    EXPECT_FALSE(fs::exists(folder / "work/x"));
}

TEST_F(DetachedStart, AFailedStartSaysWhyByItsErrorNumber) {
    writeFile(folder / "file", "");
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        std::string workingFolder;
        int error;
    } cases[] = {
        {"no program", {}, {}, folder.string(), EINVAL},
        {"a missing program", {(folder / "missing").string()}, {}, folder.string(), ENOENT},
        {"a folder for a program", {folder.string()}, {}, folder.string(), EACCES},
        {"a missing working folder", {program.string()}, {}, (folder / "gone").string(), ENOENT},
        {"a file for a working folder",
         {program.string()},
         {},
         (folder / "file").string(),
         ENOTDIR},
        {"a change with no value", {program.string()}, {"TOLVANE_VALUE"}, folder.string(), EINVAL},
    };
    for (const auto& each : cases) {
        errno = 0;
        EXPECT_FALSE(startDetached(each.arguments, each.environment, each.workingFolder))
            << each.name;
        EXPECT_EQ(errno, each.error) << each.name;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(fs::exists(folder / "out"));
}

TEST(FindProgram, PathIsSearchedButNeverTheCurrentFolder) {
    const test::TempDir temporary;
    const fs::path folder = fs::canonical(temporary.path());
    fs::create_directories(folder / "bin");
    for (const fs::path& program : {folder / "bin/tool", folder / "here"}) {
        writeFile(program, "#!/bin/sh\n");
        fs::permissions(program, fs::perms::owner_all);
    }
    writeFile(folder / "bin/plain", "");
    const test::CurrentDirectoryGuard guard;
    fs::current_path(folder);
    const test::EnvironmentGuard path("PATH", ":" + (folder / "bin").string() + "::");
    EXPECT_EQ(findProgram("tool"), (folder / "bin/tool").string());
    EXPECT_EQ(findProgram("here"), "") << "an empty PATH entry";
    EXPECT_EQ(findProgram("plain"), "") << "not executable";
    EXPECT_EQ(findProgram("./here"), "./here");
    EXPECT_EQ(findProgram(""), "");
}

} // namespace
} // namespace tolvane
