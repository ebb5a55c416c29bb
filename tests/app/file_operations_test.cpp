#include "app/file_operations.h"
#include "tests/app/shell_fixture.h"

namespace tolvane::test {
namespace {

// A folder "maps" with a subfolder, three maps (b.w3x with a comment) and a lower pane walked
// into "dest" beside it.
class FileOperations : public ShellTest {
  protected:
    // Both panes open on maps, so the lower one is walked up to the root and down into dest. The
    // click on b.w3x comes last: it leaves the upper pane current, with row 3 selected and its
    // comment in the box, which is where the tests start.
    void SetUp() override {
        makeFolder("maps/sub");
        makeFile("maps/sub/inside");
        makeFile("maps/a.w3x", "A");
        makeFile("maps/b.w3x", "B");
        makeFile("maps/c.w3x", "C");
        makeFolder("dest/sub");
        // A stored comment keeps its line break as "||"; the box shows the same break as "\r\n".
        storeComment("maps", "b.w3x", "line one||line two");
        start("maps");
        click(IdLowerList, "..");
        mainWindow.onCommand(IdOk);
        click(IdLowerList, "dest");
        mainWindow.onCommand(IdOk);
        ASSERT_EQ(state.lowerPane.folder, path("dest"));
        click(IdUpperList, "b.w3x");
        ASSERT_EQ(window.controlText(IdCommentBox), "line one\r\nline two");
    }

    // Plays a whole label edit: selects the row, presses F2, then ends the edit on the row the
    // window recorded. A null text stands for a cancelled edit. A failed ASSERT in here leaves
    // this helper and not the calling test, which runs on.
    void rename(int listView, const std::string& from, const std::optional<std::string>& to) {
        click(listView, from);
        mainWindow.onListKeyDown(listView, KeyF2);
        ASSERT_FALSE(window.labelEdits.empty());
        const auto [editedList, index] = window.labelEdits.back();
        EXPECT_EQ(editedList, listView);
        mainWindow.onEndLabelEdit(listView, index, to);
    }

    // Plays one drag out of the upper pane, for the row selected beforehand. The flags are the
    // answer the lower list's hit test gives, during the move as well as at the drop, so they
    // decide whether the drop counts.
    void drag(Point start, Point drop, uint32_t hitFlags) {
        window.hitFlags[IdLowerList] = hitFlags;
        mainWindow.onBeginDrag(IdUpperList, start);
        mainWindow.onMouseMove(Point{100, 200});
        mainWindow.onLeftButtonUp(drop);
    }
};

TEST_F(FileOperations, NewFolderIsCreatedInThePaneCurrentWhenValidated) {
    // The Insert key and the menu command each open a dialog. Both stay open here, so each can be
    // validated later, after the current pane has changed.
    mainWindow.onListKeyDown(IdUpperList, KeyInsert);
    mainWindow.onCommand(CmdCreateFolder);
    ASSERT_EQ(window.newFolderDialogs.size(), 2u);
    window.newFolderDialogs[0]("New maps");
    EXPECT_TRUE(std::filesystem::is_directory(root / "maps/New maps"));
    EXPECT_EQ(window.itemTexts(IdUpperList),
              (Items{"..", "New maps", "sub", "a.w3x", "b.w3x", "c.w3x"}));
    EXPECT_EQ(window.list(IdUpperList).selected, 0); // the first entry, not the new folder

    // The second dialog acts on the pane that is current when it is validated.
    click(IdLowerList, "sub");
    // The lower "sub" is selected but not entered, so the new folder goes into dest, the pane's
    // own folder, and not into dest/sub.
    window.newFolderDialogs[1]("Other");
    EXPECT_TRUE(std::filesystem::is_directory(root / "dest/Other"));
    EXPECT_EQ(window.itemTexts(IdLowerList), (Items{"..", "Other", "sub"}));
}

TEST_F(FileOperations, NewFolderWithAnEmptyOrTakenNameListsThePaneAgainUnchanged) {
    for (const char* name : {"", "sub", "a.w3x"}) {
        click(IdUpperList, "c.w3x");
        mainWindow.onCommand(CmdCreateFolder);
        window.newFolderDialogs.back()(name);
        EXPECT_EQ(window.itemTexts(IdUpperList), (Items{"..", "sub", "a.w3x", "b.w3x", "c.w3x"}));
        EXPECT_EQ(window.list(IdUpperList).selected, 0) << name;
    }
    EXPECT_EQ(std::filesystem::file_size(root / "maps/a.w3x"), 1u);
}

TEST_F(FileOperations, RenameMovesTheCommentWithTheEditedText) {
    window.setControlText(IdCommentBox, "edited\r\nnot saved");
    rename(IdUpperList, "b.w3x", "renamed.w3x");
    EXPECT_FALSE(exists("maps/b.w3x"));
    EXPECT_EQ(std::filesystem::file_size(root / "maps/renamed.w3x"), 1u);
    EXPECT_EQ(window.itemTexts(IdUpperList), (Items{"..", "sub", "a.w3x", "renamed.w3x", "c.w3x"}));
    EXPECT_EQ(state.upperPane.entries[3].name, "renamed.w3x");
    EXPECT_EQ(storedComment("maps", "b.w3x"), "<none>");
    EXPECT_EQ(storedComment("maps", "renamed.w3x"), "edited||not saved");

    // With an empty box the old key goes and no new one is written.
    window.setControlText(IdCommentBox, "");
    rename(IdUpperList, "renamed.w3x", "again.w3x");
    EXPECT_EQ(storedComment("maps", "renamed.w3x"), "<none>");
    EXPECT_EQ(storedComment("maps", "again.w3x"), "<none>");
}

TEST_F(FileOperations, RefusedRenamesChangeNothing) {
    const std::string settingsBefore = settingsFile();
    rename(IdUpperList, "b.w3x", std::nullopt); // cancelled
    rename(IdUpperList, "b.w3x", "a.w3x");      // taken
    rename(IdUpperList, "b.w3x", "");           // empty
    rename(IdUpperList, "..", "parent");
    EXPECT_EQ(window.itemTexts(IdUpperList), (Items{"..", "sub", "a.w3x", "b.w3x", "c.w3x"}));
    EXPECT_EQ(std::filesystem::file_size(root / "maps/a.w3x"), 1u);
    EXPECT_TRUE(exists("maps/b.w3x"));
    EXPECT_FALSE(exists("parent"));
    EXPECT_EQ(settingsFile(), settingsBefore);
}

TEST_F(FileOperations, RenameInTheLowerPaneUsesItsFolder) {
    rename(IdLowerList, "sub", "moved");
    EXPECT_TRUE(std::filesystem::is_directory(root / "dest/moved"));
    EXPECT_EQ(window.itemTexts(IdLowerList), (Items{"..", "moved"}));
    // The comment box's text goes with the renamed entry, in the lower pane's folder section.
    EXPECT_EQ(storedComment("dest", "moved"), "line one||line two");
}

TEST_F(FileOperations, DeleteAsksThenRemovesTheEntryAndItsComment) {
    mainWindow.onListKeyDown(IdUpperList, KeyDelete); // the script answers No
    ASSERT_EQ(window.messageBoxes.size(), 1u);
    EXPECT_EQ(window.messageBoxes[0].text, "Supprimer cet élément ?");
    EXPECT_EQ(window.messageBoxes[0].caption, "Suppression");
    EXPECT_EQ(window.messageBoxes[0].kind, MessageBoxKind::YesNoQuestion);
    EXPECT_TRUE(exists("maps/b.w3x"));

    storeComment("maps", "c.w3x", "about c");
    window.messageBoxAnswers.push_back(MessageBoxAnswer::Yes);
    mainWindow.onCommand(CmdDelete);
    EXPECT_FALSE(exists("maps/b.w3x"));
    EXPECT_EQ(storedComment("maps", "b.w3x"), "<none>");
    EXPECT_EQ(window.itemTexts(IdUpperList), (Items{"..", "sub", "a.w3x", "c.w3x"}));
    EXPECT_EQ(window.selectedText(IdUpperList), "c.w3x");
    EXPECT_EQ(window.controlText(IdCommentBox), "about c");
}

TEST_F(FileOperations, DeleteRefusesFoldersThatAreNotEmptyAndTheParent) {
    for (const char* name : {"sub", ".."}) {
        click(IdUpperList, name);
        window.messageBoxAnswers.push_back(MessageBoxAnswer::Yes);
        mainWindow.onCommand(CmdDelete);
        EXPECT_EQ(window.itemTexts(IdUpperList), (Items{"..", "sub", "a.w3x", "b.w3x", "c.w3x"}));
    }
    EXPECT_TRUE(exists("maps/sub/inside"));
    EXPECT_EQ(window.messageBoxes.size(), 2u); // asked, and nothing reported after

    // An empty folder goes, with the lower pane's folder as the place.
    click(IdLowerList, "sub");
    window.messageBoxAnswers.push_back(MessageBoxAnswer::Yes);
    mainWindow.onCommand(CmdDelete);
    EXPECT_FALSE(exists("dest/sub"));
    EXPECT_TRUE(exists("maps/sub"));
    EXPECT_EQ(window.itemTexts(IdLowerList), (Items{".."}));
}

TEST_F(FileOperations, DropOnTheLowerPaneMovesTheMapWithItsComment) {
    drag(Point{20, 60}, Point{40, 450}, HitNowhere);
    EXPECT_EQ(window.calls,
              (std::vector<std::string>{"beginDragImage 1002 3 20,60", "captureMouse",
                                        "moveDragImage 100,200", "releaseMouse", "endDragImage"}));
    EXPECT_EQ(window.lastHitTestPoint.y, 450);
    EXPECT_FALSE(state.dragInProgress);
    EXPECT_FALSE(exists("maps/b.w3x"));
    EXPECT_EQ(std::filesystem::file_size(root / "dest/b.w3x"), 1u);
    EXPECT_EQ(storedComment("maps", "b.w3x"), "<none>");
    EXPECT_EQ(storedComment("dest", "b.w3x"), "line one||line two");
    EXPECT_EQ(window.itemTexts(IdUpperList), (Items{"..", "sub", "a.w3x", "c.w3x"}));
    EXPECT_EQ(window.selectedText(IdUpperList), "c.w3x");
    EXPECT_EQ(state.current, UpperPane);
    // The lower pane shows no files and is not listed again.
    EXPECT_EQ(window.itemTexts(IdLowerList), (Items{"..", "sub"}));
}

TEST_F(FileOperations, DropOnAFolderItemStillMovesIntoTheLowerPanesFolder) {
    drag(Point{20, 60}, Point{40, 430}, HitOnItemLabel);
    // A folder row under the pointer counts as part of the pane and not as a destination; the path
    // line that is marked names the folder the map goes to.
    EXPECT_TRUE(exists("dest/b.w3x"));
    EXPECT_FALSE(exists("dest/sub/b.w3x"));
}

TEST_F(FileOperations, DropWithAnEmptyCommentBoxLeavesTheSettingsFileAlone) {
    window.setControlText(IdCommentBox, "");
    const std::string settingsBefore = settingsFile();
    drag(Point{20, 60}, Point{40, 430}, HitOnItemIcon);
    EXPECT_TRUE(exists("dest/b.w3x"));
    EXPECT_EQ(settingsFile(), settingsBefore);
}

TEST_F(FileOperations, DropOutsideOrOntoATakenNameMovesNothing) {
    const std::string settingsBefore = settingsFile();
    drag(Point{20, 60}, Point{40, 100}, HitOutside);
    EXPECT_FALSE(state.dragInProgress);
    EXPECT_FALSE(window.mouseCaptured);
    EXPECT_FALSE(window.dragImageShown);

    makeFile("dest/b.w3x", "other");
    drag(Point{20, 60}, Point{40, 450}, HitNowhere);
    EXPECT_FALSE(state.dragInProgress);
    EXPECT_EQ(std::filesystem::file_size(root / "maps/b.w3x"), 1u);
    EXPECT_EQ(std::filesystem::file_size(root / "dest/b.w3x"), 5u);
    EXPECT_EQ(window.itemTexts(IdUpperList), (Items{"..", "sub", "a.w3x", "b.w3x", "c.w3x"}));
    EXPECT_EQ(settingsFile(), settingsBefore);
}

TEST_F(FileOperations, DragStartsOnlyForAFileOfTheUpperPaneBetweenDifferentFolders) {
    click(IdUpperList, "sub");
    // A folder is selected in the upper pane, so no drag begins.
    mainWindow.onBeginDrag(IdUpperList, Point{1, 1});
    click(IdLowerList, "sub");
    mainWindow.onBeginDrag(IdLowerList, Point{1, 1});
    click(IdUpperList, "a.w3x");
    // The upper pane has a file selected, but the drag comes from the lower list: the list it
    // starts in counts, not only the current pane.
    mainWindow.onBeginDrag(IdLowerList, Point{1, 1});
    EXPECT_FALSE(state.dragInProgress);

    // Both panes on the same folder.
    click(IdLowerList, "..");
    // The lower pane goes from dest up to the root and then down into maps. Source and destination
    // would then be the same folder, so there is nothing to move.
    mainWindow.onCommand(IdOk);
    click(IdLowerList, "maps");
    mainWindow.onCommand(IdOk);
    click(IdUpperList, "a.w3x");
    mainWindow.onBeginDrag(IdUpperList, Point{1, 1});
    EXPECT_FALSE(state.dragInProgress);
    // No image was shown and no mouse captured by any of the four attempts.
    EXPECT_TRUE(window.calls.empty());
    // Without a drag, mouse moves and releases do nothing.
    mainWindow.onMouseMove(Point{1, 1});
    mainWindow.onLeftButtonUp(Point{1, 1});
    EXPECT_TRUE(window.calls.empty());
}

} // namespace
} // namespace tolvane::test
