#include "shell/pane_refresh.h"
#include "tests/shell/shell_fixture.h"

namespace tolvane::test {
namespace {

namespace fs = std::filesystem;

// The upper pane shows maps (sub, b.w3x, c.w3x, d.w3x) with c.w3x selected, its summary shown;
// the lower pane, current and focused, shows maps too.
class PaneRefresh : public ShellTest {
  protected:
    void SetUp() override {
        makeFolder("maps/sub");
        for (const char* name : {"b.w3x", "c.w3x", "d.w3x"}) {
            makeFile(fs::path("maps") / name);
        }
        start("maps");
        click(IdUpperList, "c.w3x");
        click(IdLowerList, "sub");
    }

    // Lists the upper pane again; the rest of the window is as it was.
    void relist() {
        relistPane(shell, state.upperPane);
        EXPECT_EQ(state.current, LowerPane);
        EXPECT_EQ(window.focusedControl, IdLowerList);
        EXPECT_EQ(state.lowerPane.folder, path("maps"));
        ASSERT_EQ(state.upperPane.entries.size(), window.itemTexts(IdUpperList).size());
        for (size_t i = 0; i < state.upperPane.entries.size(); ++i) {
            EXPECT_EQ(state.upperPane.entries[i].name, window.itemTexts(IdUpperList)[i]);
        }
    }
};

TEST_F(PaneRefresh, EntriesMadeAndRemovedOnDiskAreListedWhereThePaneStands) {
    makeFile("maps/a.w3x");
    makeFolder("maps/new");
    fs::remove(root / "maps" / "d.w3x");
    relist();
    EXPECT_EQ(window.itemTexts(IdUpperList),
              (Items{"..", "new", "sub", "a.w3x", "b.w3x", "c.w3x"}));
    // The selection and the map shown stay; the view scrolls only to keep the selection in it.
    EXPECT_EQ(window.selectedText(IdUpperList), "c.w3x");
    EXPECT_EQ(state.shownMap->name, "c.w3x");
    EXPECT_EQ(window.list(IdUpperList).lastEnsuredVisible, 5);

    // Nothing changed: nothing moves.
    window.list(IdUpperList).lastEnsuredVisible = -1;
    relist();
    EXPECT_EQ(window.itemTexts(IdUpperList),
              (Items{"..", "new", "sub", "a.w3x", "b.w3x", "c.w3x"}));
    EXPECT_EQ(window.list(IdUpperList).lastEnsuredVisible, -1);
}

TEST_F(PaneRefresh, TheSelectedEntryGoneGivesWayAndOneRenamedOutOfOrderFindsItsPlace) {
    // Its place is taken by the entry that followed it, wherever entries made above it put it.
    fs::remove(root / "maps" / "c.w3x");
    makeFile("maps/a1.w3x");
    makeFile("maps/a2.w3x");
    relist();
    EXPECT_EQ(window.itemTexts(IdUpperList),
              (Items{"..", "sub", "a1.w3x", "a2.w3x", "b.w3x", "d.w3x"}));
    EXPECT_EQ(window.selectedText(IdUpperList), "d.w3x");
    EXPECT_EQ(state.shownMap->name, "d.w3x");
    // The last one gone: the one before it.
    fs::remove(root / "maps" / "d.w3x");
    relist();
    EXPECT_EQ(window.selectedText(IdUpperList), "b.w3x");
    fs::remove(root / "maps" / "a1.w3x");
    fs::remove(root / "maps" / "a2.w3x");
    makeFile("maps/d.w3x");
    relist();

    // Renamed in the pane, the entry stays where it was until the folder is listed again.
    click(IdUpperList, "b.w3x");
    mainWindow.onListKeyDown(IdUpperList, KeyF2);
    mainWindow.onEndLabelEdit(IdUpperList, window.labelEdits.back().second, "z.w3x");
    click(IdLowerList, "sub");
    ASSERT_EQ(window.itemTexts(IdUpperList), (Items{"..", "sub", "z.w3x", "d.w3x"}));
    relist();
    EXPECT_EQ(window.itemTexts(IdUpperList), (Items{"..", "sub", "d.w3x", "z.w3x"}));
    EXPECT_EQ(window.selectedText(IdUpperList), "z.w3x");

    // A folder that became a file of the same name is listed as one.
    fs::remove(root / "maps" / "sub");
    makeFile("maps/sub");
    relist();
    EXPECT_EQ(window.itemTexts(IdUpperList), (Items{"..", "d.w3x", "sub", "z.w3x"}));
    EXPECT_EQ(window.list(IdUpperList).images,
              (std::vector<int>{ImageFolder, ImageFile, ImageFile, ImageFile}));
}

TEST_F(PaneRefresh, AFolderGoneGivesWayToTheNearestOneAbove) {
    click(IdUpperList, "sub");
    mainWindow.onCommand(IdOk);
    click(IdLowerList, "sub");
    ASSERT_EQ(state.upperPane.folder, path("maps/sub"));
    fs::remove_all(root / "maps" / "sub");
    relist();
    EXPECT_EQ(state.upperPane.folder, path("maps"));
    EXPECT_EQ(window.itemTexts(IdUpperList), (Items{"..", "b.w3x", "c.w3x", "d.w3x"}));
}

} // namespace
} // namespace tolvane::test
