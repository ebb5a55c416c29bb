#include "shell/folder_watch.h"
#include "tests/shell/watch_clock.h"
#include "tests/support/file_contents.h"
#include "tests/support/test_paths.h"

#include <filesystem>
#include <gmock/gmock.h>

namespace tolvane::test {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using ::testing::Contains;
using ::testing::IsEmpty;
using Batches = std::vector<std::vector<std::string>>;

TEST(ChangeCoalescer, TellsABurstOnceAndAStreamAtLeastEveryLongest) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, int>> changes;            // folder, at ms
        std::vector<std::pair<int, std::vector<std::string>>> takes; // at ms, what is due
    };
    const std::vector<Case> cases = {
        {"nothing, nothing due", {}, {{0, {}}, {10'000, {}}}},
        {"a burst of changes in two folders, told once after the last",
         {{"/b", 0}, {"/a", 300}, {"/b", 600}},
         {{1599, {}}, {1600, {"/a", "/b"}}, {1601, {}}, {9'000, {}}}},
        {"a stream that never rests is told at the longest",
         {{"/a", 0}, {"/a", 900}, {"/a", 1800}, {"/a", 2700}, {"/a", 3600}, {"/a", 4500}},
         {{4999, {}}, {5000, {"/a"}}, {5001, {}}}},
        {"a change after a batch starts the next",
         {{"/a", 0}, {"/c", 2000}},
         {{1000, {"/a"}}, {2999, {}}, {3000, {"/c"}}}},
    };
    for (const Case& c : cases) {
        ChangeCoalescer coalescer(milliseconds(1000), milliseconds(5000));
        const WatchClock::time_point start{};
        size_t next = 0;
        for (const auto& [at, due] : c.takes) {
            for (; next < c.changes.size() && c.changes[next].second <= at; ++next) {
                coalescer.add(c.changes[next].first, start + milliseconds(c.changes[next].second));
            }
            EXPECT_EQ(coalescer.takeIfDue(start + milliseconds(at)), due) << c.what << " at " << at;
        }
    }
}

class FolderWatchTest : public testing::Test {
  protected:
    std::string path(const fs::path& relative) const {
        return relative == "." ? root.string() : (root / relative).lexically_normal().string();
    }
    // Lets the watch take what the kernel reported, then the quiet time pass.
    void settle(FolderWatch& watch, milliseconds quiet = milliseconds(1000)) {
        watch.sync();
        clock.advance(quiet);
        watch.sync();
    }

    TempDir temp;
    fs::path root = fs::canonical(temp.path());
    ManualClock clock;
    ToldFolders told;
};

TEST_F(FolderWatchTest, ABurstOfAThousandChangesIsToldOnce) {
    FolderWatch watch(clock.on({}), told.recorder());
    watch.watch({path(".")});
    for (int i = 0; i < 1000; ++i) {
        writeFile(root / ("m" + std::to_string(i) + ".w3x"), "x");
    }
    watch.sync();
    EXPECT_THAT(told.all(), IsEmpty()) << "told before the burst is over";
    clock.advance(milliseconds(999));
    watch.sync();
    EXPECT_THAT(told.all(), IsEmpty());
    clock.advance(milliseconds(1));
    watch.sync();
    EXPECT_EQ(told.all(), (Batches{{path(".")}}));

    for (int i = 0; i < 1000; ++i) {
        fs::remove(root / ("m" + std::to_string(i) + ".w3x"));
    }
    settle(watch);
    settle(watch);
    EXPECT_EQ(told.all(), (Batches{{path(".")}, {path(".")}}));
    EXPECT_EQ(watch.coverage(), (WatchCoverage{1, {}}));
}

TEST_F(FolderWatchTest, ARecursiveWatchFollowsFoldersMadeMovedAndRemoved) {
    FolderWatchOptions options;
    options.recursive = true;
    FolderWatch watch(clock.on(options), told.recorder());
    fs::create_directories(root / "old");
    watch.watch({path(".")});
    EXPECT_EQ(watch.coverage().watched, 2u);

    // Made at once, deeper than the watch saw them come.
    fs::create_directories(root / "a" / "b" / "c");
    settle(watch);
    writeFile(root / "a" / "b" / "c" / "m.w3x", "x");
    settle(watch);
    EXPECT_EQ(told.all().back(), std::vector<std::string>{path("a/b/c")});
    EXPECT_EQ(watch.coverage().watched, 5u);

    // Moved: its changes are told under the new path.
    fs::rename(root / "a", root / "z");
    settle(watch);
    EXPECT_EQ(told.all().back(), std::vector<std::string>{path(".")});
    writeFile(root / "z" / "b" / "c" / "n.w3x", "x");
    settle(watch);
    EXPECT_EQ(told.all().back(), std::vector<std::string>{path("z/b/c")});

    // Removed, and not watched any more; the folder that held it is told.
    fs::remove_all(root / "z");
    settle(watch);
    EXPECT_THAT(told.all().back(), Contains(path(".")));
    EXPECT_EQ(watch.coverage(), (WatchCoverage{2, {}}));

    // Watched no more once it is no longer asked for.
    watch.watch({path("old")});
    const size_t batches = told.all().size();
    writeFile(root / "top.w3x", "x");
    settle(watch);
    EXPECT_EQ(told.all().size(), batches);
    EXPECT_EQ(watch.coverage(), (WatchCoverage{1, {}}));
}

TEST_F(FolderWatchTest, OnlyWhatConcernsTheWatchIsTold) {
    FolderWatchOptions options;
    options.concerns = [](std::string_view name, bool isFolder) {
        return isFolder || name.ends_with(".w3x");
    };
    fs::create_directories(root / "sub");
    writeFile(root / "kept.w3x", "x");
    FolderWatch watch(clock.on(options), told.recorder());
    watch.watch({path(".")});
    const std::vector<std::pair<const char*, std::function<void()>>> untold = {
        {"another file made", [&] { writeFile(root / "notes.txt", "x"); }},
        {"a change beneath a folder when not recursive",
         [&] { writeFile(root / "sub" / "s.w3x", "x"); }},
        {"a map written again without fileContents", [&] { writeFile(root / "kept.w3x", "y"); }},
    };
    for (const auto& [what, change] : untold) {
        change();
        settle(watch);
        EXPECT_THAT(told.all(), IsEmpty()) << what;
    }
    fs::rename(root / "kept.w3x", root / "renamed.w3x");
    settle(watch);
    EXPECT_EQ(told.all(), (Batches{{path(".")}}));

    // The folder itself going is told, so that what shows it can move on.
    fs::remove_all(root);
    settle(watch);
    EXPECT_EQ(told.all(), (Batches{{path(".")}, {path(".")}}));
}

TEST_F(FolderWatchTest, FoldersPastTheBudgetArePolledAndWatchedOnceThereIsRoom) {
    FolderWatchOptions options;
    options.recursive = true;
    options.watchBudget = 2;
    options.pollPeriod = milliseconds(30'000);
    for (const char* folder : {"a", "b", "c"}) {
        fs::create_directories(root / folder);
    }
    FolderWatch watch(clock.on(options), told.recorder());
    watch.watch({path(".")});
    const WatchCoverage first = watch.coverage();
    ASSERT_EQ(first.watched, 2u);
    ASSERT_EQ(first.polled.size(), 2u);

    // A change in a polled folder waits for the period.
    const std::string polled = first.polled.front();
    writeFile(fs::path(polled) / "m.w3x", "x");
    settle(watch);
    EXPECT_THAT(told.all(), IsEmpty());
    clock.advance(milliseconds(29'000));
    settle(watch);
    EXPECT_EQ(told.all(), (Batches{first.polled}));

    // A watched folder gone leaves room: the next period watches one of the polled ones.
    const std::vector<std::string> watched = {path("a"), path("b"), path("c")};
    std::string gone;
    for (const std::string& folder : watched) {
        if (std::find(first.polled.begin(), first.polled.end(), folder) == first.polled.end()) {
            gone = folder;
        }
    }
    fs::remove(gone);
    settle(watch);
    clock.advance(milliseconds(30'000));
    settle(watch);
    EXPECT_EQ(watch.coverage().watched, 2u);
    EXPECT_EQ(watch.coverage().polled.size(), 1u);
}

} // namespace
} // namespace tolvane::test
