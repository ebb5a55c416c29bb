#include "presentation/summary_texts.h"
#include "shell/folder_pane.h"
#include "tests/mapinfo/map_fixture.h"
#include "tests/shell/shell_fixture.h"

namespace tolvane::test {
namespace {

class FolderPanes : public ShellTest {};

TEST_F(FolderPanes, NamesThatAreNoUtf8AreShownEscapedAndKeptAsBytes) {
    for (const char* name : {"caf\xe9.w3x", "caf\\xE9.w3x", "\xb0\xa1.w3x"}) {
        makeFile(std::string("maps/") + name);
    }
    makeFolder("maps/d\xe9p\xf4t");
    start("maps/d\xe9p\xf4t");
    EXPECT_EQ(window.controlText(IdUpperPathLine), path("maps") + "/d\\xE9p\\xF4t");
    mainWindow.onListKeyDown(IdUpperList, KeyBackspace);
    EXPECT_EQ(window.itemTexts(IdUpperList),
              (Items{"..", "d\\xE9p\\xF4t", "caf\\\\xE9.w3x", "caf\\xE9.w3x", "\\xB0\\xA1.w3x"}));
    EXPECT_EQ(state.upperPane.entries[3].name, "caf\xe9.w3x");
    EXPECT_EQ(window.selectedText(IdUpperList), "d\\xE9p\\xF4t");
}

TEST_F(FolderPanes, ListsFoldersFirstThenFilesEachByName) {
    makeFolder("maps/beta");
    makeFolder("maps/Alpha");
    makeFolder("maps/(old)");
    makeFile("maps/b2");
    makeFile("maps/A1");
    start("maps");
    EXPECT_EQ(window.itemTexts(IdUpperList), (Items{"(old)", "..", "Alpha", "beta", "A1", "b2"}));
    EXPECT_EQ(window.itemTexts(IdLowerList), (Items{"(old)", "..", "Alpha", "beta"}));
    // Files not named as maps show as plain files.
    EXPECT_EQ(window.list(IdUpperList).images,
              (std::vector<int>{ImageFolder, ImageFolder, ImageFolder, ImageFolder, ImagePlainFile,
                                ImagePlainFile}));
    EXPECT_EQ(state.upperPane.folder, path("maps"));
    EXPECT_EQ(window.controlText(IdUpperPathLine), path("maps"));
    EXPECT_EQ(window.controlText(IdLowerPathLine), path("maps"));
    // Before a pane has a folder, its first entry is selected.
    EXPECT_EQ(window.list(IdUpperList).selected, 0);
    EXPECT_EQ(window.list(IdLowerList).selected, 0);
    // Record i is item i.
    for (size_t i = 0; i < state.upperPane.entries.size(); ++i) {
        EXPECT_EQ(state.upperPane.entries[i].name, window.itemTexts(IdUpperList)[i]);
    }
}

TEST_F(FolderPanes, EnteringSelectsParentEntryAndLeavingSelectsTheFolderLeft) {
    makeFolder("maps/Alpha/inner");
    makeFolder("maps/beta");
    makeFile("maps/Alpha/a.w3x");
    start("maps");

    click(IdUpperList, "Alpha");
    window.setControlText(IdCommentBox, "typed");
    mainWindow.onCommand(IdOk); // Enter
    EXPECT_EQ(state.upperPane.folder, path("maps/Alpha"));
    // The listing's selection of ".." shows the empty summary.
    EXPECT_EQ(window.controlText(IdCommentBox), "");
    EXPECT_EQ(window.controlText(IdMapName), "Nom : ?");
    EXPECT_EQ(window.itemTexts(IdUpperList), (Items{"..", "inner", "a.w3x"}));
    EXPECT_EQ(window.selectedText(IdUpperList), "..");
    EXPECT_EQ(window.list(IdUpperList).lastEnsuredVisible, 0);

    mainWindow.onListKeyDown(IdUpperList, KeyBackspace);
    EXPECT_EQ(state.upperPane.folder, path("maps"));
    EXPECT_EQ(window.selectedText(IdUpperList), "Alpha");
    EXPECT_EQ(currentDirectory(), path("maps"));

    // The lower pane is walked on its own.
    click(IdLowerList, "beta");
    mainWindow.onDoubleClick(IdLowerList);
    EXPECT_EQ(state.lowerPane.folder, path("maps/beta"));
    EXPECT_EQ(state.upperPane.folder, path("maps"));
    EXPECT_EQ(window.itemTexts(IdLowerList), (Items{".."}));
}

TEST_F(FolderPanes, FilesAndVanishedFoldersAreNotEntered) {
    makeFolder("maps/gone");
    makeFile("maps/a.w3x");
    start("maps");
    click(IdUpperList, "a.w3x");
    mainWindow.onDoubleClick(IdUpperList);
    EXPECT_EQ(state.upperPane.folder, path("maps"));
    EXPECT_EQ(window.selectedText(IdUpperList), "a.w3x");

    click(IdUpperList, "gone");
    std::filesystem::remove(root / "maps/gone");
    mainWindow.onCommand(IdOk);
    // The pane's own folder is listed again.
    EXPECT_EQ(state.upperPane.folder, path("maps"));
    EXPECT_EQ(window.itemTexts(IdUpperList), (Items{"..", "a.w3x"}));
}

TEST_F(FolderPanes, RootHasNoDotEntriesAndBackspaceThereListsItAgain) {
    makeFolder("maps");
    start("maps");
    listFolder(shell, IdLowerList, "/");
    EXPECT_EQ(state.lowerPane.folder, "/");
    const Items& items = window.itemTexts(IdLowerList);
    EXPECT_FALSE(items.empty());
    EXPECT_EQ(std::count(items.begin(), items.end(), ".."), 0);
    EXPECT_EQ(std::count(items.begin(), items.end(), "."), 0);

    mainWindow.onListKeyDown(IdLowerList, KeyBackspace);
    EXPECT_EQ(state.lowerPane.folder, "/");
    EXPECT_EQ(window.itemTexts(IdLowerList), items);
    EXPECT_EQ(window.list(IdLowerList).selected, 0);
}

TEST_F(FolderPanes, AFolderThatCannotBeReadListsAsEmpty) {
    makeFolder("maps/doomed");
    start("maps");
    std::filesystem::remove(root / "maps/doomed");
    listFolder(shell, IdLowerList, path("maps/doomed"));
    EXPECT_TRUE(window.itemTexts(IdLowerList).empty());
    EXPECT_EQ(window.list(IdLowerList).selected, -1);
}

TEST_F(FolderPanes, RemovingAnEntrySelectsTheNextOneAndNothingAfterTheLast) {
    for (const char* name : {"a.w3x", "b.w3x", "c.w3x"}) {
        makeFile(std::string("maps/") + name);
        storeComment("maps", name, std::string("about ") + name);
    }
    start("maps");
    click(IdUpperList, "b.w3x");
    removeEntryAt(shell, state.upperPane, 2);
    EXPECT_EQ(window.itemTexts(IdUpperList), (Items{"..", "a.w3x", "c.w3x"}));
    EXPECT_EQ(window.selectedText(IdUpperList), "c.w3x");
    EXPECT_EQ(window.controlText(IdCommentBox), "about c.w3x");
    removeEntryAt(shell, state.upperPane, 2);
    EXPECT_EQ(window.itemTexts(IdUpperList), (Items{"..", "a.w3x"}));
    EXPECT_EQ(window.list(IdUpperList).selected, -1);
    EXPECT_EQ(state.upperPane.entries.size(), 2u);
    removeEntryAt(shell, state.upperPane, 5); // no such entry
    EXPECT_EQ(state.upperPane.entries.size(), 2u);
}

TEST_F(FolderPanes, EveryEntryIsListedPastTheOldLimit) {
    makeFolder("big");
    for (int i = 0; i < 3000; ++i) {
        std::ofstream(root / "big" / ("map" + std::to_string(i) + ".w3x"));
    }
    start("big");
    EXPECT_EQ(window.itemTexts(IdUpperList).size(), 3001u);
    EXPECT_EQ(state.upperPane.entries.back().name, "map999.w3x");
}

TEST_F(ShellTest, ACatalogueMapIsShownInTheUpperPaneSelected) {
    makeFile("maps/b/Two.w3x");
    makeFile("maps/b/One.w3x");
    start("");
    EXPECT_TRUE(revealMapInUpperPane(shell, path("maps/b/Two.w3x")));
    EXPECT_EQ(state.upperPane.folder, path("maps/b"));
    EXPECT_EQ(window.selectedText(IdUpperList), "Two.w3x");
    EXPECT_FALSE(revealMapInUpperPane(shell, path("gone/Three.w3x")));
    EXPECT_EQ(state.upperPane.folder, path("maps/b"));
}

TEST_F(FolderPanes, DamagedMapsAndFilesThatAreNoMapsAreMarked) {
    makeFolder("maps");
    writeMap(root / "maps", "whole.w3x", sampleMap("Whole"));
    const std::string whole = readFile(root / "maps/whole.w3x");
    makeFile("maps/cut.w3x", whole.substr(0, whole.size() / 2));
    makeFile("maps/empty.w3m", "");
    makeFile("maps/page.w3x", "<html>Not found</html>");
    makeFile("maps/readme.txt", "Have fun");
    start("maps");
    ASSERT_EQ(window.itemTexts(IdUpperList),
              (Items{"..", "cut.w3x", "empty.w3m", "page.w3x", "readme.txt", "whole.w3x"}));
    EXPECT_EQ(window.list(IdUpperList).images,
              (std::vector<int>{ImageFolder, ImageDamagedMap, ImageDamagedMap, ImagePlainFile,
                                ImagePlainFile, ImageFile}));
    const std::vector<std::string>& tips = window.list(IdUpperList).toolTips;
    EXPECT_EQ(tips[1], "Carte endommagée — coupée : " + groupedNumber(whole.size() / 2) +
                           " octets sur " + groupedNumber(whole.size()));
    EXPECT_EQ(tips[2], "Carte endommagée — vide : 0 octet");
    EXPECT_TRUE(tips[3].starts_with("Pas une carte : aucun en-tête d'archive")) << tips[3];
    EXPECT_EQ(tips[4], "");
    EXPECT_EQ(tips[5], "");
}

// The listing choices come from the settings file, change from the menu, and hold for the next
// run; both are off until the user turns them on.
TEST_F(FolderPanes, NumbersSortByValueAndDotEntriesHideOnlyWhenChosen) {
    for (const char* name : {"(10)Big.w3x", "(2)Small.w3x", ".hidden.w3x", "(02)Twin.w3x"}) {
        makeFile(std::string("maps/") + name);
    }
    makeFolder("maps/.cache");
    makeFolder("maps/v10");
    makeFolder("maps/v9");
    start("maps");
    const Items everything{"..",           ".cache",      "v10",          "v9",
                           "(02)Twin.w3x", "(10)Big.w3x", "(2)Small.w3x", ".hidden.w3x"};
    EXPECT_EQ(window.itemTexts(IdUpperList), everything);
    EXPECT_EQ(window.menuChecks[CmdSortNumbers], false);
    EXPECT_EQ(window.menuChecks[CmdHideDotEntries], false);

    click(IdUpperList, "(2)Small.w3x");
    mainWindow.onCommand(CmdSortNumbers);
    EXPECT_EQ(window.itemTexts(IdUpperList), (Items{"..", ".cache", "v9", "v10", "(2)Small.w3x",
                                                    "(02)Twin.w3x", "(10)Big.w3x", ".hidden.w3x"}));
    EXPECT_EQ(window.selectedText(IdUpperList), "(2)Small.w3x"); // the selection stays
    mainWindow.onCommand(CmdHideDotEntries);
    const Items chosen{"..", "v9", "v10", "(2)Small.w3x", "(02)Twin.w3x", "(10)Big.w3x"};
    EXPECT_EQ(window.itemTexts(IdUpperList), chosen);
    EXPECT_EQ(window.itemTexts(IdLowerList), (Items{"..", "v9", "v10"}));
    EXPECT_EQ(window.menuChecks[CmdSortNumbers], true);
    EXPECT_EQ(window.menuChecks[CmdHideDotEntries], true);
    EXPECT_EQ(getProfileString("_Prefs_", "SortNumbers", "", 8, state.settingsPath), "1");
    EXPECT_EQ(getProfileString("_Prefs_", "HideDotEntries", "", 8, state.settingsPath), "1");

    // The next run lists as the user left it; turning a choice off again lists as before.
    ShellState next;
    next.settingsPath = state.settingsPath;
    FakeWindowSystem nextWindow;
    MainWindow nextMain{nextWindow, next};
    nextWindow.setEvents(&nextMain);
    nextMain.onInit();
    EXPECT_EQ(nextWindow.itemTexts(IdUpperList), chosen);
    nextMain.onCommand(CmdHideDotEntries);
    nextMain.onCommand(CmdSortNumbers);
    EXPECT_EQ(nextWindow.itemTexts(IdUpperList), everything);
}

} // namespace
} // namespace tolvane::test
