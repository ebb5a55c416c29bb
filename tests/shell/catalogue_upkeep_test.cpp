#include "catalogue/catalogue.h"
#include "catalogue/indexer.h"
#include "catalogue/sqlite.h"
#include "shell/catalogue_upkeep.h"
#include "tests/mapinfo/map_fixture.h"
#include "tests/shell/shell_fixture.h"

#include <algorithm>
#include <filesystem>
#include <gmock/gmock.h>

namespace tolvane::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The collection is "maps" (a.w3x, b.w3x, sub/s.w3x), catalogued; "outside" holds o.w3x and
// is no part of it. The lower pane shows maps/sub.
class CatalogueUpkeepTest : public ShellTest {
  protected:
    void SetUp() override {
        fs::create_directories(root / "maps" / "sub");
        fs::create_directories(root / "outside");
        writeMap(root / "maps", "a.w3x", sampleMap("Alpha"));
        writeMap(root / "maps", "b.w3x", sampleMap("Beta"));
        writeMap(root / "maps" / "sub", "s.w3x", sampleMap("Sigma"));
        writeMap(root / "outside", "o.w3x", sampleMap("Omega"));
        {
            Catalogue catalogue(database());
            catalogue.addRoot(path("maps"));
            indexCollection(catalogue, {});
            catalogue.addTags(catalogue.mapAt(path("maps/a.w3x"))->hash, {"gardée"});
        }
        upkeep.changed = [this] { ++changes; };
        state.upkeep = &upkeep;
        start("maps");
        click(IdLowerList, "sub");
        mainWindow.onCommand(IdOk);
        ASSERT_EQ(state.lowerPane.folder, path("maps/sub"));
    }

    std::string database() const { return path("c.sqlite"); }

    // The catalogued maps, paths under root, with their names, once the upkeep is done.
    std::vector<std::string> catalogued() {
        upkeep.waitUntilDone();
        Catalogue catalogue(database());
        std::vector<std::string> found;
        for (const CatalogueRow& row : catalogue.find({})) {
            found.push_back(fs::path(row.path).lexically_relative(root).string() + " " +
                            row.facts.texts[InfoMapName]);
        }
        std::sort(found.begin(), found.end());
        return found;
    }
    std::vector<std::string> found(const std::string& words) {
        upkeep.waitUntilDone();
        Catalogue catalogue(database());
        CatalogueQuery query;
        query.text = words;
        std::vector<std::string> paths;
        for (const CatalogueRow& row : catalogue.find(query)) {
            paths.push_back(fs::path(row.path).lexically_relative(root).string());
        }
        return paths;
    }

    CatalogueUpkeep upkeep{database(), state.settingsPath};
    int changes = 0;
};

TEST_F(CatalogueUpkeepTest, TheMainWindowsCommandsChangeTheCatalogueAtOnce) {
    // Delete.
    click(IdUpperList, "b.w3x");
    window.messageBoxAnswers.push_back(MessageBoxAnswer::Yes);
    mainWindow.onCommand(CmdDelete);
    EXPECT_THAT(catalogued(), ElementsAre("maps/a.w3x Alpha", "maps/sub/s.w3x Sigma"));

    // Rename: the new file name is found, the tag stays.
    click(IdUpperList, "a.w3x");
    mainWindow.onListKeyDown(IdUpperList, KeyF2);
    mainWindow.onEndLabelEdit(IdUpperList, window.labelEdits.back().second, "zulu.w3x");
    EXPECT_THAT(found("zulu"), ElementsAre("maps/zulu.w3x"));
    EXPECT_THAT(Catalogue(database()).mapAt(path("maps/zulu.w3x"))->tags, ElementsAre("gardée"));

    // A comment saved.
    click(IdUpperList, "zulu.w3x");
    window.setControlText(IdCommentBox, "à rejouer\r\nvite");
    mainWindow.onCommand(IdSaveCommentButton);
    EXPECT_THAT(found("rejouer vite"), ElementsAre("maps/zulu.w3x"));
    EXPECT_EQ(Catalogue(database()).mapAt(path("maps/zulu.w3x"))->comment, "à rejouer\r\nvite");

    // Moved by a drop into the lower pane's folder.
    click(IdUpperList, "zulu.w3x");
    window.hitFlags[IdLowerList] = HitNowhere;
    mainWindow.onBeginDrag(IdUpperList, Point{10, 10});
    mainWindow.onLeftButtonUp(Point{10, 300});
    ASSERT_TRUE(exists("maps/sub/zulu.w3x"));
    EXPECT_THAT(catalogued(), ElementsAre("maps/sub/s.w3x Sigma", "maps/sub/zulu.w3x Alpha"));

    // A folder renamed takes its maps along.
    click(IdUpperList, "sub");
    mainWindow.onListKeyDown(IdUpperList, KeyF2);
    mainWindow.onEndLabelEdit(IdUpperList, window.labelEdits.back().second, "renamed");
    EXPECT_THAT(catalogued(),
                ElementsAre("maps/renamed/s.w3x Sigma", "maps/renamed/zulu.w3x Alpha"));
    EXPECT_EQ(changes, 5);
}

TEST_F(CatalogueUpkeepTest, AFolderDeletedTakesEveryMapBeneathItOutOfTheCatalogue) {
    click(IdUpperList, "sub");
    window.messageBoxAnswers.push_back(MessageBoxAnswer::Yes);
    mainWindow.onCommand(CmdDelete);
    ASSERT_EQ(trash.taken, std::vector<std::string>{path("maps/sub")});
    EXPECT_THAT(catalogued(), ElementsAre("maps/a.w3x Alpha", "maps/b.w3x Beta"));

    // A folder that holds a folder of the collection holds its maps too.
    fs::create_directories(root / "box" / "inner");
    writeMap(root / "box" / "inner", "i.w3x", sampleMap("Iota"));
    {
        Catalogue catalogue(database());
        catalogue.addRoot(path("box/inner"));
        indexCollection(catalogue, {});
    }
    ASSERT_THAT(catalogued(),
                ElementsAre("box/inner/i.w3x Iota", "maps/a.w3x Alpha", "maps/b.w3x Beta"));
    click(IdUpperList, "..");
    mainWindow.onCommand(IdOk);
    click(IdUpperList, "box");
    window.messageBoxAnswers.push_back(MessageBoxAnswer::Yes);
    mainWindow.onCommand(CmdDelete);
    ASSERT_EQ(trash.taken.size(), 2u);
    EXPECT_THAT(catalogued(), ElementsAre("maps/a.w3x Alpha", "maps/b.w3x Beta"));
    EXPECT_EQ(changes, 2);
}

TEST_F(CatalogueUpkeepTest, OnlyTheCollectionIsKeptAndNoCatalogueIsMade) {
    struct Case {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> catalogued;
    };
    const std::vector<Case> cases = {
        {"a change outside the collection",
         [&] { upkeep.commented(path("outside/o.w3x"), "x"); },
         {"maps/a.w3x Alpha", "maps/b.w3x Beta", "maps/sub/s.w3x Sigma"}},
        {"a map moved into the collection is read",
         [&] {
             fs::rename(root / "outside" / "o.w3x", root / "maps" / "o.w3x");
             upkeep.moved(path("outside/o.w3x"), path("maps/o.w3x"));
         },
         {"maps/a.w3x Alpha", "maps/b.w3x Beta", "maps/o.w3x Omega", "maps/sub/s.w3x Sigma"}},
        {"a folder moved out of it leaves",
         [&] {
             fs::rename(root / "maps" / "sub", root / "outside" / "sub");
             upkeep.moved(path("maps/sub"), path("outside/sub"));
         },
         {"maps/a.w3x Alpha", "maps/b.w3x Beta", "maps/o.w3x Omega"}},
        {"a folder gone takes its maps", [&] { upkeep.removed(path("maps")); }, {}},
    };
    for (const Case& c : cases) {
        c.change();
        EXPECT_EQ(catalogued(), c.catalogued) << c.what;
    }
    EXPECT_EQ(changes, 3);

    CatalogueUpkeep nowhere(path("none/c.sqlite"), "");
    nowhere.removed(path("maps/a.w3x"));
    nowhere.waitUntilDone();
    EXPECT_FALSE(exists("none"));
}

TEST_F(CatalogueUpkeepTest, AFolderMapIsKeptAsAMapThroughAMoveARenameAndADeletion) {
    writeFolderMap(root / "outside", "Hero.w3x", sampleMap("Hero"));
    fs::rename(root / "outside" / "Hero.w3x", root / "maps" / "Hero.w3x");
    upkeep.moved(path("outside/Hero.w3x"), path("maps/Hero.w3x"));
    EXPECT_EQ(catalogued(), (std::vector<std::string>{"maps/Hero.w3x Hero", "maps/a.w3x Alpha",
                                                      "maps/b.w3x Beta", "maps/sub/s.w3x Sigma"}));
    // A change seen inside it reads the map again, never its files as maps of their own.
    writeMap(root / "maps" / "Hero.w3x", "inner.w3x", sampleMap("Inner"));
    upkeep.changedOnDisk({path("maps/Hero.w3x")});
    EXPECT_EQ(catalogued(), (std::vector<std::string>{"maps/Hero.w3x Hero", "maps/a.w3x Alpha",
                                                      "maps/b.w3x Beta", "maps/sub/s.w3x Sigma"}));
    fs::rename(root / "maps" / "Hero.w3x", root / "maps" / "Renamed.w3x");
    upkeep.moved(path("maps/Hero.w3x"), path("maps/Renamed.w3x"));
    EXPECT_EQ(catalogued(), (std::vector<std::string>{"maps/Renamed.w3x Hero", "maps/a.w3x Alpha",
                                                      "maps/b.w3x Beta", "maps/sub/s.w3x Sigma"}));
    fs::remove_all(root / "maps" / "Renamed.w3x");
    upkeep.removed(path("maps/Renamed.w3x"));
    EXPECT_EQ(catalogued(), (std::vector<std::string>{"maps/a.w3x Alpha", "maps/b.w3x Beta",
                                                      "maps/sub/s.w3x Sigma"}));
}

TEST_F(CatalogueUpkeepTest, ADropReturnsAtOnceWhileAnotherProgramWritesTheCatalogue) {
    click(IdUpperList, "..");
    mainWindow.onCommand(IdOk);
    click(IdUpperList, "outside");
    mainWindow.onCommand(IdOk);
    // Not catalogued yet, and left for the next update: a drop reads what it brings, never
    // the whole destination.
    fs::create_directories(root / "maps" / "sub" / "deep");
    writeMap(root / "maps" / "sub" / "deep", "d.w3x", sampleMap("Delta"));
    {
        Database other(database(), DatabaseAccess::Write);
        other.execute("BEGIN IMMEDIATE");
        click(IdUpperList, "o.w3x");
        window.hitFlags[IdLowerList] = HitNowhere;
        mainWindow.onBeginDrag(IdUpperList, Point{10, 10});
        mainWindow.onLeftButtonUp(Point{10, 300});
        // Back in the event loop with the lock still held: the file is moved, the catalogue
        // not written yet.
        ASSERT_TRUE(exists("maps/sub/o.w3x"));
        EXPECT_FALSE(Catalogue(database()).mapAt(path("maps/sub/o.w3x")));
        other.execute("ROLLBACK");
    }
    EXPECT_THAT(catalogued(), ElementsAre("maps/a.w3x Alpha", "maps/b.w3x Beta",
                                          "maps/sub/o.w3x Omega", "maps/sub/s.w3x Sigma"));
    EXPECT_EQ(changes, 1);
}

} // namespace
} // namespace tolvane::test
