#include "platform/filesystem.h"
#include "tests/support/current_directory_guard.h"
#include "tests/support/file_contents.h"
#include "tests/support/test_paths.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvane {
namespace {

namespace fs = std::filesystem;

using test::readFile;
using test::writeFile;

std::map<std::string, bool> enumerated() {
    std::vector<FolderEntry> entries;
    EXPECT_TRUE(enumerateDirectory(".", entries));
    std::map<std::string, bool> byName;
    for (const FolderEntry& entry : entries) {
        byName[entry.name] = entry.isFolder;
    }
    return byName;
}

// Entries whose name marks an unfinished copy or write.
size_t temporaryFilesIn(const fs::path& folder) {
    size_t count = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        count += entry.path().filename().string().starts_with(".tolvane-") ? 1 : 0;
    }
    return count;
}

// Member order matters. The guard is built before SetUp changes the directory and destroyed after
// the temporary folder, and base is computed from folder. The path is canonical because tests
// compare it with what currentDirectory returns, which would differ if the temporary path held a
// symbolic link.
class FileSystem : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(setCurrentDirectory(base.string())); }

    test::CurrentDirectoryGuard guard;
    test::TempDir folder;
    fs::path base = fs::canonical(folder.path());
};

TEST_F(FileSystem, EnumerationFlagsFoldersAndHasDotEntriesExceptAtTheRoot) {
    fs::create_directory("sub");
    writeFile("file", "x");
    fs::create_directory_symlink("sub", "link");
    fs::create_symlink("nowhere", "broken");
    EXPECT_EQ(enumerated(), (std::map<std::string, bool>{{".", true},
                                                         {"..", true},
                                                         {"broken", false},
                                                         {"file", false},
                                                         {"link", true},
                                                         {"sub", true}}));
    ASSERT_TRUE(setCurrentDirectory("/"));
    const auto atRoot = enumerated();
    EXPECT_FALSE(atRoot.empty());
    EXPECT_EQ(atRoot.count("."), 0u);
    EXPECT_EQ(atRoot.count(".."), 0u);
}

TEST_F(FileSystem, CurrentDirectoryStaysWhenItCannotBeEntered) {
    EXPECT_EQ(currentDirectory(), base.string());
    EXPECT_FALSE(setCurrentDirectory(""));
    EXPECT_FALSE(setCurrentDirectory("missing"));
    writeFile("file", "x");
    EXPECT_FALSE(setCurrentDirectory("file"));
    EXPECT_EQ(currentDirectory(), base.string());
    ASSERT_TRUE(setCurrentDirectory("/"));
    EXPECT_EQ(currentDirectory(), "/");
}

// Names are folded as text, so they need not exist. A trailing slash goes, and stepping above the
// root stays at the root.
TEST_F(FileSystem, FullPathFoldsDotStepsAgainstTheCurrentDirectory) {
    const std::string parent = base.parent_path().string();
    const std::pair<const char*, std::string> cases[] = {
        {"a", base.string() + "/a"},  {"..", parent},      {"../x/./y", parent + "/x/y"},
        {"a/", base.string() + "/a"}, {"/abs/../b", "/b"}, {"/..", "/"},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(fullPathOf(name), expected) << name;
    }
    // At the root, joining with a slash must not produce "//bin".
    ASSERT_TRUE(setCurrentDirectory("/"));
    EXPECT_EQ(fullPathOf(".."), "/");
    EXPECT_EQ(fullPathOf("bin"), "/bin");
}

TEST_F(FileSystem, MoveNeverReplacesAnExistingEntry) {
    writeFile("a", "A");
    writeFile("b", "B");
    fs::create_directory("d1");
    fs::create_directory("d2");
    EXPECT_FALSE(moveEntry("a", "b"));
    EXPECT_FALSE(moveEntry("d1", "d2")); // an empty folder would be replaced by a plain rename
    // A folder's name as the target is a collision; the file is not moved into the folder.
    EXPECT_FALSE(moveEntry("a", "d2"));
    EXPECT_FALSE(moveEntry("missing", "c"));
    EXPECT_EQ(readFile("a"), "A");
    EXPECT_EQ(readFile("b"), "B");
    EXPECT_TRUE(fs::is_directory("d1"));

    // The file goes from a to c to d1/c, and is then carried along when d1 itself moves, which is
    // why it is read back at d2/d1/c.
    EXPECT_TRUE(moveEntry("a", "c"));
    EXPECT_TRUE(moveEntry("c", "d1/c"));
    EXPECT_TRUE(moveEntry("d1", "d2/d1"));
    EXPECT_FALSE(fs::exists("a"));
    EXPECT_EQ(readFile("d2/d1/c"), "A");
}

TEST_F(FileSystem, CopyMakesAWholeCopyNeverOverAnEntryAndLeavesNothingWhenItFails) {
    writeFile("m.w3x", "map");
    fs::permissions("m.w3x", fs::perms(0640));
    fs::create_directories("folder/inner");
    writeFile("folder/inner/x.w3x", "inside");
    fs::create_symlink("inner/x.w3x", "folder/link");
    fs::create_directory_symlink("folder", "to-folder");

    ASSERT_TRUE(copyEntry("m.w3x", "copy.w3x"));
    EXPECT_EQ(readFile("copy.w3x"), "map");
    EXPECT_EQ(fs::status("copy.w3x").permissions(), fs::perms(0640));
    ASSERT_TRUE(copyEntry((base / "folder").string(), (base / "copy").string()));
    EXPECT_EQ(readFile("copy/inner/x.w3x"), "inside");
    EXPECT_EQ(fs::read_symlink("copy/link"), "inner/x.w3x") << "a link inside stays a link";
    ASSERT_TRUE(copyEntry("to-folder", "to-copy"));
    EXPECT_TRUE(fs::is_symlink("to-copy")) << "a link to a folder is copied as the link";

    // Taken names are never replaced; a folder that cannot be read whole leaves nothing.
    errno = 0;
    EXPECT_FALSE(copyEntry("m.w3x", "copy"));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_FALSE(copyEntry("folder", "copy.w3x"));
    EXPECT_EQ(readFile("copy.w3x"), "map");
    fs::permissions("folder/inner", fs::perms::none);
    const bool unreadable = ::access("folder/inner", R_OK) != 0;
    if (unreadable) { // root reads everything
        EXPECT_FALSE(copyEntry("folder", "half"));
        EXPECT_FALSE(fs::exists("half"));
    }
    fs::permissions("folder/inner", fs::perms::owner_all);
    for (const auto& entry : fs::directory_iterator(base)) {
        EXPECT_FALSE(entry.path().filename().string().starts_with(".tolvane")) << entry.path();
    }

    // Free names as a copy takes them.
    EXPECT_EQ(freeNameIn(base.string(), "new.w3x"), "new.w3x");
    EXPECT_EQ(freeNameIn(base.string(), "m.w3x"), "m (2).w3x");
    writeFile("m (2).w3x", "");
    EXPECT_EQ(freeNameIn(base.string(), "m.w3x"), "m (3).w3x");
    EXPECT_EQ(freeNameIn(base.string(), "folder"), "folder (2)");
    fs::create_symlink("nowhere", ".notes");
    EXPECT_EQ(freeNameIn(base.string(), ".notes"), ".notes (2)") << "a dangling link takes it";
    EXPECT_EQ(freeNameIn(base.string(), "m.w3x", 2), "");
}

// A rename cannot cross file systems, so the move has to copy the content, permissions and
// modification time, then remove the source.
TEST_F(FileSystem, MoveToAnotherFileSystemCopiesFlushesThenRemoves) {
    struct stat here {};
    struct stat other {};
    // The test only means something when both folders are on different devices; otherwise a plain
    // rename would satisfy it.
    if (::stat("/dev/shm", &other) != 0 || ::stat(base.c_str(), &here) != 0 ||
        here.st_dev == other.st_dev) {
        GTEST_SKIP() << "no second file system at /dev/shm";
    }
    std::string otherPattern = "/dev/shm/tolvane-test-XXXXXX";
    // mkdtemp writes the final name over the X characters, so it needs a writable buffer, and the
    // path is taken from it afterwards.
    ASSERT_NE(::mkdtemp(otherPattern.data()), nullptr);
    const fs::path otherFolder = otherPattern;
    // A destructor does the removal because a failed ASSERT returns from the test early.
    struct Cleanup {
        fs::path path;
        ~Cleanup() { fs::remove_all(path); }
    } cleanup{otherFolder};

    std::string content(200000, '\0');
    for (size_t i = 0; i < content.size(); ++i) {
        // The bytes repeat every 251 positions. As 251 is prime, a block of 4096 bytes that was
        // lost, doubled or swapped would shift the pattern (4096 % 251 is 80) and show up in the
        // comparison.
        content[i] = static_cast<char>(i * 7919 % 251);
    }
    const fs::path source = otherFolder / "map.w3x";
    writeFile(source, content);
    fs::permissions(source, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // Two days back, so that the time of a freshly made copy cannot pass for the preserved one.
    const auto modified = fs::last_write_time(source) - std::chrono::hours(48);
    fs::last_write_time(source, modified);

    ASSERT_TRUE(moveEntry(source.string(), "map.w3x"));
    EXPECT_FALSE(fs::exists(source));
    EXPECT_EQ(readFile("map.w3x"), content);
    EXPECT_EQ(fs::status("map.w3x").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(fs::last_write_time("map.w3x"), modified);

    // Onto an existing name: both files stay as they were.
    writeFile(source, "second");
    EXPECT_FALSE(moveEntry(source.string(), "map.w3x"));
    EXPECT_EQ(readFile(source), "second");
    EXPECT_EQ(readFile("map.w3x"), content);
    // A folder does not cross.
    fs::create_directory(otherFolder / "folder");
    EXPECT_FALSE(moveEntry((otherFolder / "folder").string(), "folder"));
    EXPECT_TRUE(fs::is_directory(otherFolder / "folder"));
    // Counts after the refused moves as well, so neither success nor refusal may leave a partial
    // copy in the target folder.
    EXPECT_EQ(temporaryFilesIn(base), 0u);
}

TEST_F(FileSystem, CopyBesideGivesAWholeCopyReadyToRenameOrLeavesNothing) {
    fs::create_directory("maps");
    const std::string content(300000, 'm');
    writeFile("map.w3x", content);
    const std::string copy = copyFileBeside("map.w3x", "maps", 0640);
    ASSERT_TRUE(copy.starts_with("maps/.tolvane-")) << copy;
    EXPECT_EQ(readFile(copy), content);
    EXPECT_EQ(fs::status(copy).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    writeFile("maps/taken.w3x", "other");
    EXPECT_FALSE(renameWithoutReplacing(copy, "maps/taken.w3x"));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(readFile("maps/taken.w3x"), "other");
    ASSERT_TRUE(renameWithoutReplacing(copy, "maps/map.w3x"));
    EXPECT_EQ(readFile("maps/map.w3x"), content);
    EXPECT_EQ(temporaryFilesIn("maps"), 0u);

    ASSERT_EQ(::mkfifo("fifo", 0600), 0);
    const std::pair<const char*, int> refused[] = {
        {"missing", ENOENT}, {"fifo", EINVAL}, {"maps", EISDIR}};
    for (const auto& [source, error] : refused) {
        errno = 0;
        EXPECT_EQ(copyFileBeside(source, "maps", 0644), "") << source;
        EXPECT_EQ(errno, error) << source;
    }
    EXPECT_EQ(copyFileBeside("map.w3x", "no such folder", 0644), "");
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(temporaryFilesIn("maps"), 0u);
}

TEST_F(FileSystem, DeleteAndRemoveOnlyWhatTheyMay) {
    fs::create_directory("empty");
    fs::create_directory("full");
    writeFile("full/x", "x");
    writeFile("file", "x");
    EXPECT_FALSE(createDirectory("empty"));
    EXPECT_FALSE(createDirectory(""));
    EXPECT_TRUE(createDirectory("new"));
    // The two functions do not overlap: deleteFile refuses even an empty folder, and
    // removeEmptyFolder refuses a file.
    EXPECT_FALSE(deleteFile("empty"));
    EXPECT_FALSE(removeEmptyFolder("full"));
    EXPECT_FALSE(removeEmptyFolder("file"));
    EXPECT_FALSE(removeEmptyFolder(".."));
    EXPECT_TRUE(fs::exists("full/x"));
    EXPECT_TRUE(deleteFile("file"));
    EXPECT_TRUE(removeEmptyFolder("empty"));
    EXPECT_FALSE(fs::exists("file"));
    EXPECT_FALSE(fs::exists("empty"));
}

TEST_F(FileSystem, AtomicWriteKeepsPermissionsAndLeavesNoTemporaryFile) {
    writeFile("settings.ini", "old");
    // The mode must be carried over, because an atomic write puts a new file in the place of the
    // old one.
    fs::permissions("settings.ini", fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(writeFileAtomically("settings.ini", "new"));
    EXPECT_EQ(readFile("settings.ini"), "new");
    EXPECT_EQ(fs::status("settings.ini").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(temporaryFilesIn(base), 0u);

    std::string content;
    EXPECT_EQ(readWholeFile("settings.ini", content), FileRead::Ok);
    EXPECT_EQ(content, "new");
    // A missing file is told apart from one that exists but cannot be read, such as a folder.
    EXPECT_EQ(readWholeFile("missing", content), FileRead::Missing);
    EXPECT_EQ(readWholeFile(".", content), FileRead::Failed);
}

// Opening a FIFO to read would wait for a writer, so the kind must come from the path alone. Links
// are followed: a broken one counts as missing, and so does a file name with a trailing slash.
TEST_F(FileSystem, ExaminePathTellsFoldersFilesAndTheRestWithoutOpening) {
    fs::create_directory("sub");
    writeFile("map.w3x", "x");
    ASSERT_EQ(::mkfifo("fifo", 0600), 0);
    fs::create_symlink("map.w3x", "link");
    fs::create_symlink("nowhere", "broken");
    struct Case {
        const char* path;
        PathKind kind;
        bool readable;
    };
    for (const Case& test :
         {Case{"sub", PathKind::Folder, true}, Case{"/", PathKind::Folder, true},
          Case{"map.w3x", PathKind::File, true}, Case{"link", PathKind::File, true},
          Case{"fifo", PathKind::Other, false}, Case{"broken", PathKind::Missing, false},
          Case{"missing", PathKind::Missing, false}, Case{"map.w3x/", PathKind::Missing, false}}) {
        const PathStatus status = examinePath(test.path);
        EXPECT_EQ(status.kind, test.kind) << test.path;
        EXPECT_EQ(status.readable, test.readable) << test.path;
    }
    if (::geteuid() != 0) { // the superuser reads everything
        fs::permissions("map.w3x", fs::perms::none);
        // Read permission alone lists the names in a folder but does not let one reach the
        // entries, so the folder does not count as readable.
        fs::permissions("sub", fs::perms::owner_read);
        EXPECT_FALSE(examinePath("map.w3x").readable);
        EXPECT_FALSE(examinePath("sub").readable);
    }
}

} // namespace
} // namespace tolvane

namespace tolvane {
namespace {

namespace fs = std::filesystem;

TEST(FolderTree, ACopyTakesFilesAndFoldersAndTheRemovalNeverFollowsALink) {
    test::TempDir root;
    const fs::path source = root.path() / "Arena.w3x";
    fs::create_directories(source / "sub" / "deeper");
    test::writeFile(source / "a.txt", "a");
    test::writeFile(source / "sub" / "deeper" / "b.txt", "b");
    test::writeFile(root.path() / "kept.txt", "kept");
    fs::create_symlink(root.path(), source / "sub" / "up");
    fs::create_directories(root.path() / "target");

    const std::string copy =
        copyFolderBeside(source.string(), (root.path() / "target").string(), 0600);
    ASSERT_FALSE(copy.empty()) << errno;
    EXPECT_TRUE(fs::path(copy).filename().string().starts_with(".tolvane-"));
    EXPECT_EQ(test::readFile(fs::path(copy) / "sub" / "deeper" / "b.txt"), "b");
    EXPECT_EQ(fs::status(fs::path(copy) / "a.txt").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(fs::exists(fs::symlink_status(fs::path(copy) / "sub" / "up")));
    EXPECT_TRUE(sameFolderContent(source.string(), copy));
    test::writeFile(fs::path(copy) / "a.txt", "changed");
    EXPECT_FALSE(sameFolderContent(source.string(), copy));

    // The link in the source goes as the link: what it leads to stays.
    EXPECT_TRUE(removeFolderTree(source.string()));
    EXPECT_FALSE(fs::exists(source));
    EXPECT_EQ(test::readFile(root.path() / "kept.txt"), "kept");
    EXPECT_TRUE(removeFolderTree(copy));
    EXPECT_TRUE(fs::is_empty(root.path() / "target"));
}

} // namespace
} // namespace tolvane
