#include "catalogue/catalogue_facts.h"
#include "catalogue/content_hash.h"
#include "catalogue/folder_map_identity.h"
#include "catalogue/indexer.h"
#include "platform/i18n.h"
#include "tests/mapinfo/map_fixture.h"
#include "tests/support/file_contents.h"
#include "tests/support/language_guard.h"
#include "tests/support/test_paths.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <mutex>
#include <sched.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace tolvane::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

void writeMapFile(const fs::path& folder, const std::string& file, const std::string& name) {
    fs::create_directories(folder);
    writeMap(folder, file, sampleMap(name));
}

// Maps read, unchanged, removed, with problems.
std::array<size_t, 4> counts(const IndexReport& report) {
    return {report.read, report.unchanged, report.removed, report.withProblems};
}

// A tree of maps: nested folders, a copy, a file that is no archive, a map with a damaged
// member, a file that is no map, and a symbolic link back to the root.
class IndexerTest : public ::testing::Test {
  protected:
    IndexerTest() : root(tree.path().string()), catalogue((db.path() / "c.sqlite").string()) {
        writeMapFile(tree.path() / "a", "One.w3x", "Map One");
        writeMapFile(tree.path() / "a" / "b", "Two.W3M", "Map Two");
        writeMapFile(tree.path(), "Steady.w3x", "Steady");
        fs::copy_file(tree.path() / "a" / "One.w3x", tree.path() / "Copy of One.w3x");
        writeFile(tree.path() / "Broken.w3x", "this is no archive");
        writeFile(tree.path() / "notes.txt", "no map");
        MapContents damaged = sampleMap("Damaged");
        damaged.editOffsets["war3map.w3i"] = [](std::vector<uint32_t>& offsets) {
            offsets.back() = offsets.front() - 1;
        };
        writeMap(tree.path() / "a", "Damaged.w3x", damaged);
        fs::create_directory_symlink(tree.path(), tree.path() / "a" / "b" / "loop");
    }

    IndexReport index() { return indexFolder(catalogue, root, IndexOptions{}); }

    std::vector<std::string> names() {
        std::vector<std::string> found;
        for (const CatalogueRow& row : catalogue.find({})) {
            found.push_back(row.facts.texts[InfoMapName] + " @ " +
                            fs::path(row.path).lexically_relative(root).string());
        }
        return found;
    }

    std::optional<CatalogueRow> at(const fs::path& relative) {
        return catalogue.mapAt((tree.path() / relative).string());
    }

    TempDir tree;
    TempDir db;
    std::string root;
    Catalogue catalogue;
};

TEST_F(IndexerTest, FirstRunReadsEveryMapOnceAndRecordsProblems) {
    EXPECT_THAT(counts(index()), ElementsAre(6, 0, 0, 2));
    EXPECT_THAT(names(),
                ElementsAre(" @ Broken.w3x", " @ a/Damaged.w3x", "Map One @ Copy of One.w3x",
                            "Map One @ a/One.w3x", "Map Two @ a/b/Two.W3M", "Steady @ Steady.w3x"));
    EXPECT_THAT(at("Broken.w3x")->facts.problems, ElementsAre(HasSubstr("not a readable")));
    EXPECT_THAT(at("a/Damaged.w3x")->facts.problems, ElementsAre(HasSubstr("war3map.w3i")));
    EXPECT_THAT(at("a/One.w3x")->facts.problems, IsEmpty());
    EXPECT_EQ(at("a/One.w3x")->hash, at("Copy of One.w3x")->hash);
    EXPECT_EQ(at("a/One.w3x")->folder, root + "/a");
    EXPECT_FALSE(catalogue.thumbnail(at("a/One.w3x")->hash).empty());
}

TEST_F(IndexerTest, RecordedProblemsAreShownInTheLanguageInUse) {
    index();
    const std::string broken = at("Broken.w3x")->facts.problems.at(0);
    const std::string damaged = at("a/Damaged.w3x")->facts.problems.at(0);
    struct Case {
        std::string line;
        const char* french;
        const char* english;
    };
    const Case cases[] = {
        {broken, "ce n'est pas une archive MPQ lisible", "not a readable MPQ archive"},
        {damaged, "war3map.w3i : ne peut pas être lu en entier (endommagé)",
         "war3map.w3i: cannot be read whole (damaged)"},
        {"war3map.w3i: missing, absent", "war3map.w3i : absent", "war3map.w3i: missing"},
        {"war3mapMap.blp: empty, 0 bytes", "war3mapMap.blp : vide (0 octet)",
         "war3mapMap.blp: empty (0 bytes)"},
        {std::string(UnreadableFileProblem), "le fichier ne peut pas être lu",
         "the file cannot be read"},
        // A decoder's own message has no translation; a line of an earlier version that called
        // a picture that does not decode damaged says what it is.
        {"war3mapMap.blp: damaged, Bogus marker length",
         "war3mapMap.blp : n'est pas une image qui se décode (Bogus marker length)",
         "war3mapMap.blp: no picture that decodes (Bogus marker length)"},
        {"war3mapPreview.tga: undecodable, not a TGA picture",
         "war3mapPreview.tga : n'est pas une image qui se décode (pas une image TGA)",
         "war3mapPreview.tga: no picture that decodes (not a TGA picture)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shownCatalogueProblem(c.line), c.french) << c.line;
    }
    const test::LanguageGuard english("en");
    ASSERT_TRUE(english.used());
    for (const Case& c : cases) {
        EXPECT_EQ(shownCatalogueProblem(c.line), c.english) << c.line;
    }
}

TEST_F(IndexerTest, LaterRunsReadOnlyWhatChangedAndKeepTagsAcrossARename) {
    index();
    const std::string oneHash = at("a/One.w3x")->hash;
    catalogue.addTags(oneHash, {"classique"});
    catalogue.setRating(oneHash, 4);

    // Changed: new content and a new time. Vanished: the broken file. Renamed and moved: One.
    writeMapFile(tree.path() / "a" / "b", "Two.W3M", "Map Two, second edition");
    fs::last_write_time(tree.path() / "a" / "b" / "Two.W3M",
                        fs::last_write_time(tree.path() / "Steady.w3x") + std::chrono::hours(1));
    fs::remove(tree.path() / "Broken.w3x");
    fs::rename(tree.path() / "a" / "One.w3x", tree.path() / "a" / "b" / "Renamed.w3x");
    // Same size and time: the catalogue keeps what it read, without opening the file.
    const auto steadyTime = fs::last_write_time(tree.path() / "Steady.w3x");
    writeFile(tree.path() / "Steady.w3x",
              std::string(fs::file_size(tree.path() / "Steady.w3x"), '\0'));
    fs::last_write_time(tree.path() / "Steady.w3x", steadyTime);

    // The damaged map, unchanged, still counts among the maps with problems.
    EXPECT_THAT(counts(index()), ElementsAre(2, 3, 2, 1));
    EXPECT_THAT(names(),
                ElementsAre(" @ a/Damaged.w3x", "Map One @ Copy of One.w3x",
                            "Map One @ a/b/Renamed.w3x", "Map Two, second edition @ a/b/Two.W3M",
                            "Steady @ Steady.w3x"));
    const std::optional<CatalogueRow> renamed = at("a/b/Renamed.w3x");
    EXPECT_THAT(renamed->tags, ElementsAre("classique"));
    EXPECT_EQ(renamed->rating, 4);
    // The copy has the same content, so the same tags.
    EXPECT_THAT(at("Copy of One.w3x")->tags, ElementsAre("classique"));

    EXPECT_THAT(counts(index()), ElementsAre(0, 5, 0, 1));
}

TEST_F(IndexerTest, OnlyTheIndexedFolderIsBroughtUpToDate) {
    index();
    writeMapFile(tree.path() / "solo", "Solo.w3x", "Solo");
    fs::remove(tree.path() / "Steady.w3x");
    const IndexReport report =
        indexFolder(catalogue, (tree.path() / "solo").string(), IndexOptions{});
    EXPECT_EQ(report.read, 1u);
    EXPECT_EQ(report.removed, 0u);
    EXPECT_TRUE(at("Steady.w3x"));
    EXPECT_THROW(indexFolder(catalogue, (tree.path() / "nowhere").string(), IndexOptions{}),
                 CatalogueError);
    EXPECT_EQ(catalogue.mapCount(), 7u);
}

TEST_F(IndexerTest, CommentsAreTakenByExactNameWithTheirLineBreaks) {
    // The window keeps comments under the folder's full path and the file's exact name, line
    // breaks stored as "||"; a name that differs in case alone is another file.
    writeMapFile(tree.path(), "steady.w3x", "steady, lower case");
    const fs::path settings = db.path() / "Tolvane.ini";
    writeFile(settings, "[" + root + "]\nSteady.w3x=first line||second line\n");
    IndexOptions options;
    options.settingsPath = settings.string();
    indexFolder(catalogue, root, options);
    EXPECT_EQ(at("Steady.w3x")->comment, "first line\r\nsecond line");
    EXPECT_EQ(at("steady.w3x")->comment, "");
}

TEST_F(IndexerTest, CommentsFollowTheSettingsFileAtEveryIndex) {
    const fs::path settings = db.path() / "Tolvane.ini";
    IndexOptions options;
    options.settingsPath = settings.string();
    writeFile(settings, "[" + root + "]\nSteady.w3x=first words\n");
    indexFolder(catalogue, root, options);
    CatalogueQuery query;
    query.text = "first";
    EXPECT_EQ(catalogue.find(query).size(), 1u);

    // The map itself is unchanged: only its comment is new, or gone.
    writeFile(settings,
              "[" + root + "]\nSteady.w3x=second words\n[" + root + "/a]\nOne.w3x=on one\n");
    const IndexReport report = indexFolder(catalogue, root, options);
    EXPECT_EQ(report.read, 0u);
    EXPECT_EQ(at("Steady.w3x")->comment, "second words");
    EXPECT_EQ(at("a/One.w3x")->comment, "on one");
    EXPECT_THAT(catalogue.find(query), IsEmpty());
    query.text = "second";
    EXPECT_EQ(catalogue.find(query).size(), 1u);

    writeFile(settings, "");
    indexFolder(catalogue, root, options);
    EXPECT_EQ(at("Steady.w3x")->comment, "");
    EXPECT_THAT(catalogue.find(query), IsEmpty());
}

TEST_F(IndexerTest, AMapThatCouldNotBeReadHasNoIdentityAndIsReadAgain) {
    // Two files of one content that cannot be read when the run reaches them (they are away);
    // they come back as they were, same size and time.
    const fs::path one = tree.path() / "a" / "One.w3x";
    const fs::path copy = tree.path() / "Copy of One.w3x";
    IndexOptions options;
    options.beforeRead = [&](const std::string& path) {
        if (path == one.string() || path == copy.string()) {
            fs::rename(path, path + ".away");
        }
    };
    indexFolder(catalogue, root, options);
    EXPECT_EQ(at("a/One.w3x")->hash, "");
    EXPECT_EQ(at("Copy of One.w3x")->hash, "");
    EXPECT_THAT(catalogue.sameContent(), IsEmpty());
    EXPECT_THAT(catalogue.versionsOfOneMap(), IsEmpty());
    // Nothing to hang a tag or a rating on.
    EXPECT_THROW(catalogue.setTags("", {"lost"}), CatalogueError);
    EXPECT_THROW(catalogue.setRating("", 3), CatalogueError);

    fs::rename(one.string() + ".away", one);
    fs::rename(copy.string() + ".away", copy);
    const IndexReport again = indexFolder(catalogue, root, IndexOptions{});
    EXPECT_EQ(again.read, 2u);
    EXPECT_EQ(again.unchanged, 4u);
    ASSERT_EQ(catalogue.sameContent().size(), 1u);
    EXPECT_EQ(catalogue.sameContent()[0].maps.size(), 2u);
}

TEST_F(IndexerTest, AnotherWriterNeverWaitsForAMapBeingRead) {
    // The second map's read is slow (as on a network share): it sleeps, long enough for the
    // writer to take the first map, then waits for another program's write. Were the index
    // run's transaction open across the read, that write would wait for the read and fail once
    // its busy timeout ran out.
    const std::string path = (db.path() / "c.sqlite").string();
    IndexOptions options;
    options.threads = 1;
    size_t reads = 0;
    std::string failure = "the other write never ran";
    options.beforeRead = [&](const std::string&) {
        if (++reads != 2) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        try {
            Catalogue other(path);
            other.setRating("another map", 3);
            failure.clear();
        } catch (const CatalogueError& error) {
            failure = error.what();
        }
    };
    EXPECT_EQ(indexFolder(catalogue, root, options).read, 6u);
    EXPECT_EQ(failure, "");
}

TEST_F(IndexerTest, ReadsOnSeveralThreadsCommitInBatchesAndReportProgress) {
    for (int i = 0; i < 20; ++i) {
        writeMapFile(tree.path() / "many", "m" + std::to_string(i) + ".w3x",
                     "Many " + std::to_string(i));
    }
    IndexOptions options;
    options.threads = 4;
    options.batchSize = 3;
    std::vector<size_t> done;
    options.progress = [&](const IndexProgress& progress) {
        EXPECT_EQ(progress.total, 26u);
        done.push_back(progress.done);
    };
    const IndexReport report = indexFolder(catalogue, root, options);
    EXPECT_EQ(report.read, 26u);
    // Reported as batches are written, never backwards, and always once at the end.
    ASSERT_FALSE(done.empty());
    EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
    EXPECT_EQ(done.back(), 26u);
    CatalogueQuery query;
    query.text = "many";
    EXPECT_EQ(catalogue.find(query).size(), 20u);

    std::stop_source stop;
    stop.request_stop();
    options.stop = stop.get_token();
    fs::remove_all(tree.path() / "many");
    writeMapFile(tree.path(), "Late.w3x", "Late");
    const IndexReport cancelled = indexFolder(catalogue, root, options);
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_EQ(cancelled.read, 0u);
}

TEST_F(IndexerTest, AStopRequestedDuringTheWalkEndsItAndChangesNothing) {
    index();
    const std::vector<std::string> before = names();
    for (int i = 0; i < 50; ++i) {
        writeMapFile(tree.path() / "wide" / std::to_string(i), "w.w3x", "Wide");
    }
    fs::remove(tree.path() / "Steady.w3x");
    std::stop_source stop;
    IndexOptions options;
    options.stop = stop.get_token();
    size_t listed = 0;
    options.beforeList = [&](const std::string&) {
        if (++listed == 3) {
            stop.request_stop();
        }
    };
    const IndexReport report = indexFolder(catalogue, root, options);
    EXPECT_TRUE(report.cancelled);
    EXPECT_EQ(listed, 3u);
    // What the walk had not reached yet is not taken as gone, and nothing new is read.
    EXPECT_EQ(names(), before);
}

TEST_F(IndexerTest, ReadsOnNoMoreThreadsThanTheProcessorsItMayRunOn) {
    // This thread, and so the threads it starts, may run on one processor only.
    cpu_set_t saved;
    ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
    struct Restore {
        cpu_set_t& saved;
        ~Restore() { sched_setaffinity(0, sizeof saved, &saved); }
    } restore{saved};
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &saved)) {
            CPU_SET(cpu, &one);
            break;
        }
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    std::mutex mutex;
    std::set<std::thread::id> readers;
    IndexOptions options; // as many readers as processors
    options.beforeRead = [&](const std::string&) {
        {
            const std::lock_guard lock(mutex);
            readers.insert(std::this_thread::get_id());
        }
        // Long enough for any other reader to take a map meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    };
    EXPECT_EQ(indexFolder(catalogue, root, options).read, 6u);
    EXPECT_EQ(readers.size(), 1u);
}

// The collection's folders: top holds x/X.w3x and inner/I.w3x, and a link to other, which
// holds O.w3x.
class CollectionTest : public ::testing::Test {
  protected:
    CollectionTest() : catalogue((db.path() / "c.sqlite").string()) {
        writeMapFile(path("top/x"), "X.w3x", "X");
        writeMapFile(path("top/inner"), "I.w3x", "I");
        writeMapFile(path("other"), "O.w3x", "O");
        fs::create_directory_symlink(path("other"), path("top/link"));
        // A pseudo file system holds links to the whole tree (/proc/self/root, /proc/<pid>/cwd).
        fs::create_directory_symlink("/proc", path("top/proc"));
    }

    fs::path path(const std::string& relative) const { return tree.path() / relative; }

    std::vector<std::string> catalogued() { return cataloguedIn(catalogue); }
    std::vector<std::string> cataloguedIn(Catalogue& where) {
        std::vector<std::string> found;
        for (const CatalogueRow& row : where.find({})) {
            found.push_back(fs::path(row.path).lexically_relative(tree.path()).string());
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    TempDir tree;
    TempDir db;
    Catalogue catalogue;
};

TEST_F(CollectionTest, EachMapIsCataloguedOnceByThePathUnderItsOwnFolder) {
    struct Case {
        const char* what;
        std::vector<std::string> roots;
        std::vector<std::string> catalogued;
    };
    const std::vector<Case> cases = {
        {"one folder, its link followed to the real path",
         {"top"},
         {"other/O.w3x", "top/inner/I.w3x", "top/x/X.w3x"}},
        {"a folder inside another",
         {"top", "top/inner"},
         {"other/O.w3x", "top/inner/I.w3x", "top/x/X.w3x"}},
        {"a folder reached through a link",
         {"top", "other"},
         {"other/O.w3x", "top/inner/I.w3x", "top/x/X.w3x"}},
        {"a missing folder keeps nothing from the others",
         {"top/inner", "gone"},
         {"top/inner/I.w3x"}},
        {"a pseudo file system is never walked", {"/proc", "/sys"}, {}},
    };
    for (const Case& c : cases) {
        TempDir fresh;
        Catalogue each((fresh.path() / "c.sqlite").string());
        for (const std::string& root : c.roots) {
            each.addRoot(catalogueFolderPath(path(root).string()));
        }
        const IndexReport report = indexCollection(each, {});
        EXPECT_EQ(cataloguedIn(each), c.catalogued) << c.what;
        EXPECT_EQ(report.read, c.catalogued.size()) << c.what;
        // A second run finds every map where the first one left it.
        const IndexReport again = indexCollection(each, {});
        EXPECT_EQ(again.unchanged, c.catalogued.size()) << c.what;
        EXPECT_EQ(again.removed, 0u) << c.what;
    }
    // A map gone from the folder a link leads to leaves the catalogue.
    catalogue.addRoot(catalogueFolderPath(path("top").string()));
    indexCollection(catalogue, {});
    fs::remove(path("other/O.w3x"));
    EXPECT_EQ(indexCollection(catalogue, {}).removed, 1u);
    EXPECT_EQ(catalogued(), (std::vector<std::string>{"top/inner/I.w3x", "top/x/X.w3x"}));
}

TEST_F(CollectionTest, ARemovedFolderTakesItsMapsButNotTheirTagsNorAnotherFoldersMaps) {
    for (const char* root : {"top", "top/inner", "other"}) {
        catalogue.addRoot(catalogueFolderPath(path(root).string()));
    }
    catalogue.addRoot(catalogueFolderPath(path("top").string())); // already there
    EXPECT_EQ(catalogue.roots().size(), 3u);
    indexCollection(catalogue, {});
    const std::string hashOfO = catalogue.mapAt(path("other/O.w3x").string())->hash;
    catalogue.addTags(hashOfO, {"gardée"});

    // Inside top, which keeps its maps.
    catalogue.removeRoot(path("top/inner").string());
    EXPECT_THAT(catalogued(), ElementsAre("other/O.w3x", "top/inner/I.w3x", "top/x/X.w3x"));
    catalogue.removeRoot(path("other").string());
    EXPECT_THAT(catalogued(), ElementsAre("top/inner/I.w3x", "top/x/X.w3x"));
    EXPECT_TRUE(catalogue.thumbnail(hashOfO).empty());
    EXPECT_THAT(catalogue.roots(), ElementsAre(path("top").string()));
    EXPECT_TRUE(catalogue.inCollection(path("top/x/X.w3x").string()));
    EXPECT_FALSE(catalogue.inCollection(path("other/O.w3x").string()));
    EXPECT_FALSE(catalogue.inCollection(path("topper").string()));

    // Its maps come back through the link, under their real path, with their tag.
    indexCollection(catalogue, {});
    EXPECT_THAT(catalogue.mapAt(path("other/O.w3x").string())->tags, ElementsAre("gardée"));
    EXPECT_FALSE(catalogue.mapAt(path("top/link/O.w3x").string()));
    EXPECT_FALSE(catalogue.thumbnail(hashOfO).empty());
}

TEST(ContentHashTest, SameBytesSameHashOtherwiseDifferent) {
    TempDir folder;
    writeFile(folder.path() / "a", "same bytes");
    writeFile(folder.path() / "b", "same bytes");
    writeFile(folder.path() / "c", "same bytez");
    const std::optional<std::string> a = contentHash((folder.path() / "a").string());
    ASSERT_TRUE(a);
    EXPECT_EQ(a->size(), 32u);
    EXPECT_EQ(contentHash((folder.path() / "b").string()), a);
    EXPECT_NE(contentHash((folder.path() / "c").string()), a);
    EXPECT_FALSE(contentHash((folder.path() / "missing").string()));
}

// An empty member was once taken for one that cannot be read whole, and every problem called
// damaged: a catalogue of then reads those maps again, and keeps what is wrong with them now.
TEST(IndexerProblems, AnEarlierCataloguesDamagedMapsAreReadAgain) {
    TempDir tree;
    MapContents contents = sampleMap("Empty minimap");
    contents.preview = Bytes();
    const std::string map = writeMap(tree.path(), "Empty.w3x", contents).string();
    const std::string db = (tree.path() / "c.sqlite").string();
    // A catalogue of schema 4 that holds the map as it is on the disk, its empty minimap called
    // damaged as that version called it (the row written by schema 3's triggers, the last
    // schema whose steps need no SQL function of Tolvane's own).
    {
        Database earlier(db, DatabaseAccess::Write);
        for (size_t step = 0; step < 3; ++step) {
            earlier.execute(catalogueMigrations()[step]);
        }
        struct stat file {};
        ASSERT_EQ(::stat(map.c_str(), &file), 0);
        Statement(earlier,
                  "INSERT INTO maps(path, folder, fileName, size, mtime, hash, name, author, "
                  "description, players, loadingText, loadingTitle, loadingSubtitle, tileset, "
                  "playableWidth, playableHeight, maxPlayers, formatVersion, startLocations, "
                  "customPreview, thumbnail, problems, comment) VALUES (:path, :folder, "
                  "'Empty.w3x', :size, "
                  ":mtime, :hash, 'Empty minimap', '', '', '', '', '', '', 'N', 1, 1, 1, 25, 0, 0, "
                  "X'', 'war3mapMap.blp: damaged, cannot be read whole', '')")
            .bindBlob(":path", map)
            .bindBlob(":folder", tree.path().string())
            .bind(":size", static_cast<int64_t>(file.st_size))
            .bind(":mtime",
                  static_cast<int64_t>(file.st_mtim.tv_sec) * 1'000'000'000 + file.st_mtim.tv_nsec)
            .bindText(":hash", *contentHash(map))
            .run();
        earlier.execute(catalogueMigrations()[3]);
        earlier.execute("PRAGMA user_version = 4;");
    }
    Catalogue catalogue(db);
    const IndexReport again = indexFolder(catalogue, tree.path().string(), IndexOptions{});
    EXPECT_EQ(again.read, 1u);
    EXPECT_THAT(catalogue.mapAt(map)->facts.problems,
                ElementsAre("war3mapMap.blp: empty, 0 bytes"));
}

} // namespace
} // namespace tolvane::test

namespace tolvane::test {
namespace {

// A collection holding a folder map, a copy of it, the archive built from its members, a folder
// named like a map without "war3map.w3i" (a folder, whose map file is catalogued), and a folder
// map holding a map file among its members (no map of its own).
class FolderMapIndexTest : public ::testing::Test {
  protected:
    FolderMapIndexTest()
        : root(tree.path().string()), catalogue((db.path() / "c.sqlite").string()) {
        const MapContents arena = sampleMap("Hero Arena");
        writeFolderMap(tree.path(), "Hero Arena.w3x", arena);
        fs::create_directories(tree.path() / "Hero Arena.w3x" / "war3mapImported");
        writeMap(tree.path() / "Hero Arena.w3x" / "war3mapImported", "inner.w3x",
                 sampleMap("Inner"));
        fs::create_directories(tree.path() / "copies");
        fs::copy(tree.path() / "Hero Arena.w3x", tree.path() / "copies" / "Hero Arena.w3x",
                 fs::copy_options::recursive);
        writeMap(tree.path(), "Hero Arena built.w3x", arena);
        fs::create_directories(tree.path() / "NoInfo.w3x");
        writeMap(tree.path() / "NoInfo.w3x", "Loose.w3x", sampleMap("Loose"));
    }

    IndexReport index() { return indexFolder(catalogue, root, IndexOptions{}); }
    std::optional<CatalogueRow> at(const fs::path& relative) {
        return catalogue.mapAt((tree.path() / relative).string());
    }

    TempDir tree;
    TempDir db;
    std::string root;
    Catalogue catalogue;
};

TEST_F(FolderMapIndexTest, AFolderMapIsOneMapAndItsCopiesShareItsContent) {
    EXPECT_THAT(counts(index()), ElementsAre(4, 0, 0, 0));
    std::vector<std::string> paths;
    for (const CatalogueRow& row : catalogue.find({})) {
        paths.push_back(fs::path(row.path).lexically_relative(root).string() + " " +
                        row.facts.texts[InfoMapName]);
    }
    std::sort(paths.begin(), paths.end());
    EXPECT_THAT(paths,
                ElementsAre("Hero Arena built.w3x Hero Arena", "Hero Arena.w3x Hero Arena",
                            "NoInfo.w3x/Loose.w3x Loose", "copies/Hero Arena.w3x Hero Arena"));
    const std::optional<CatalogueRow> folder = at("Hero Arena.w3x");
    ASSERT_TRUE(folder);
    EXPECT_FALSE(folder->hash.empty());
    EXPECT_EQ(folder->hash, at("copies/Hero Arena.w3x")->hash);
    EXPECT_EQ(folder->copies, 2);
    EXPECT_NE(folder->hash, at("Hero Arena built.w3x")->hash);
    EXPECT_EQ(folder->facts.headerPlayers, 0u); // no header to say it
    EXPECT_EQ(folder->facts.maxPlayers, 1u);    // its lobby's user slots
    EXPECT_FALSE(catalogue.thumbnail(folder->hash).empty());

    // Unchanged, then a member changed: read again, with another content.
    EXPECT_THAT(counts(index()), ElementsAre(0, 4, 0, 0));
    writeFile(tree.path() / "copies" / "Hero Arena.w3x" / "war3map.j", "changed script");
    EXPECT_THAT(counts(index()), ElementsAre(1, 3, 0, 0));
    EXPECT_NE(at("copies/Hero Arena.w3x")->hash, folder->hash);
    EXPECT_EQ(at("Hero Arena.w3x")->copies, 1);

    // Without its info member it is a folder again, whose map files are maps.
    fs::remove(tree.path() / "copies" / "Hero Arena.w3x" / "war3map.w3i");
    EXPECT_THAT(counts(index()), ElementsAre(1, 3, 1, 0));
    EXPECT_TRUE(at("copies/Hero Arena.w3x/war3mapImported/inner.w3x"));
}

TEST(FolderMapIdentity, CoversEveryMemberNameAndByte) {
    TempDir tree;
    const fs::path map = writeFolderMap(tree.path(), "A.w3x", sampleMap("A"));
    const std::optional<std::string> first = folderMapHash(map.string());
    ASSERT_TRUE(first);
    EXPECT_EQ(folderMapHash(map.string()), first);
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    std::set<std::string> seen{*first};
    for (const Change& change : {
             Change{"a byte", [&] { writeFile(map / "war3map.j", std::string(100, 'k')); }},
             Change{"a name", [&] { fs::rename(map / "war3map.j", map / "war3map.lua"); }},
             Change{"a file more", [&] { writeFile(map / "extra.txt", ""); }},
             Change{"a file moved into a folder",
                    [&] {
                        fs::create_directories(map / "sub");
                        fs::rename(map / "extra.txt", map / "sub" / "extra.txt");
                    }},
         }) {
        change.apply();
        const std::optional<std::string> changed = folderMapHash(map.string());
        ASSERT_TRUE(changed) << change.what;
        EXPECT_TRUE(seen.insert(*changed).second) << change.what;
    }
    // A link is no member: it adds nothing.
    const std::optional<std::string> before = folderMapHash(map.string());
    fs::create_symlink("/etc/hostname", map / "link");
    EXPECT_EQ(folderMapHash(map.string()), before);
    EXPECT_FALSE(folderMapHash((tree.path() / "none.w3x").string()));
}

} // namespace
} // namespace tolvane::test
