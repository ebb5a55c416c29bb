#include "shell/session.h"
#include "shell/startup.h"
#include "shell/undo.h"
#include "tests/shell/shell_fixture.h"

#include <filesystem>

namespace tolvane::test {
namespace {

namespace fs = std::filesystem;

// A folder "maps" with a folder "sub" (a commented map inside), maps a, b and c (a and b
// commented), and the lower pane walked into "dest" beside it.
class FileCommands : public ShellTest {
  protected:
    void SetUp() override {
        makeFile("maps/sub/inner.w3x", "I");
        makeFile("maps/a.w3x", "A");
        makeFile("maps/b.w3x", "B");
        makeFile("maps/c.w3x", "C");
        makeFolder("dest");
        storeComment("maps", "a.w3x", "about a");
        storeComment("maps", "b.w3x", "about b");
        storeComment("maps/sub", "inner.w3x", "about inner");
        start("maps");
        click(IdLowerList, "..");
        mainWindow.onCommand(IdOk);
        click(IdLowerList, "dest");
        mainWindow.onCommand(IdOk);
        ASSERT_EQ(state.lowerPane.folder, path("dest"));
    }

    // Selects the upper pane's entries of those names, the last one the current one.
    void select(const std::vector<std::string>& names) {
        click(IdUpperList, names.front());
        for (size_t i = 1; i < names.size(); ++i) {
            const Items& texts = window.itemTexts(IdUpperList);
            const auto found = std::find(texts.begin(), texts.end(), names[i]);
            ASSERT_NE(found, texts.end()) << names[i];
            window.selectAlso(IdUpperList, static_cast<int>(found - texts.begin()));
        }
    }

    // Drags the upper pane's selection into the lower pane, Ctrl held or not.
    void dropSelection(bool control) {
        window.hitFlags[IdLowerList] = HitNowhere;
        window.controlKey = control;
        mainWindow.onBeginDrag(IdUpperList, Point{20, 60});
        mainWindow.onLeftButtonUp(Point{40, 450});
        window.controlKey = false;
    }

    std::string lastNotice() const {
        return window.notices.empty() ? std::string() : window.notices.back().first;
    }
    bool lastNoticeUndoes() const {
        return !window.notices.empty() && window.notices.back().second;
    }
};

TEST_F(FileCommands, SeveralEntriesMoveTogetherWithTheirCommentsAndComeBackOnUndo) {
    select({"sub", "a.w3x", "c.w3x"});
    ASSERT_EQ(window.selectedText(IdUpperList), "c.w3x") << "the summary shows the current one";
    dropSelection(false);

    EXPECT_TRUE(fs::exists(root / "dest/sub/inner.w3x"));
    EXPECT_TRUE(fs::exists(root / "dest/a.w3x"));
    EXPECT_TRUE(fs::exists(root / "dest/c.w3x"));
    EXPECT_EQ(window.itemTexts(IdUpperList), (Items{"..", "b.w3x"}));
    EXPECT_EQ(window.itemTexts(IdLowerList), (Items{"..", "sub"})) << "the folder shows there";
    EXPECT_EQ(storedComment("dest", "a.w3x"), "about a");
    EXPECT_EQ(storedComment("dest/sub", "inner.w3x"), "about inner");
    EXPECT_EQ(storedComment("maps", "a.w3x"), "<none>");
    EXPECT_EQ(lastNotice(), "3 éléments déplacés dans dest");
    EXPECT_TRUE(lastNoticeUndoes());

    mainWindow.onCommand(CmdUndo);
    EXPECT_TRUE(fs::exists(root / "maps/sub/inner.w3x"));
    EXPECT_TRUE(fs::exists(root / "maps/a.w3x"));
    EXPECT_TRUE(fs::exists(root / "maps/c.w3x"));
    EXPECT_TRUE(fs::is_empty(root / "dest"));
    EXPECT_EQ(window.itemTexts(IdUpperList), (Items{"..", "sub", "a.w3x", "b.w3x", "c.w3x"}));
    EXPECT_EQ(window.itemTexts(IdLowerList), (Items{".."}));
    EXPECT_EQ(storedComment("maps", "a.w3x"), "about a");
    EXPECT_EQ(storedComment("maps/sub", "inner.w3x"), "about inner");
    EXPECT_EQ(storedComment("dest", "a.w3x"), "<none>");
    EXPECT_EQ(lastNotice(), "Annulé : 3 éléments déplacés dans dest");
    EXPECT_FALSE(lastNoticeUndoes());

    // Undone once: nothing is left to undo.
    mainWindow.onCommand(CmdUndo);
    EXPECT_EQ(lastNotice(), "Rien à annuler");
    EXPECT_TRUE(window.messageBoxes.empty());
}

TEST_F(FileCommands, AnUndoNeverReplacesAnEntryThatTookTheOldPlace) {
    click(IdUpperList, "a.w3x");
    dropSelection(false);
    ASSERT_EQ(lastNotice(), "Déplacé dans dest");
    makeFile("maps/a.w3x", "new A");

    mainWindow.onCommand(CmdUndo);
    ASSERT_EQ(window.messageBoxes.size(), 1u);
    EXPECT_EQ(window.messageBoxes[0].text,
              "« a.w3x » existe de nouveau dans « " + path("maps") + " » : rien n'a été annulé.");
    EXPECT_EQ(readFile(root / "maps/a.w3x"), "new A");
    EXPECT_EQ(readFile(root / "dest/a.w3x"), "A");
    EXPECT_EQ(storedComment("dest", "a.w3x"), "about a");

    // Nor one that is no longer where the command left it.
    fs::rename(root / "dest/a.w3x", root / "dest/moved.w3x");
    fs::remove(root / "maps/a.w3x");
    mainWindow.onCommand(CmdUndo);
    ASSERT_EQ(window.messageBoxes.size(), 2u);
    EXPECT_EQ(window.messageBoxes[1].text,
              "« a.w3x » n'est plus là où la commande l'a laissé : rien n'a été annulé.");
    EXPECT_FALSE(fs::exists(root / "maps/a.w3x"));
}

TEST_F(FileCommands, ARenameAndANewFolderAreUndone) {
    click(IdUpperList, "a.w3x");
    mainWindow.onListKeyDown(IdUpperList, KeyF2);
    mainWindow.onEndLabelEdit(IdUpperList, window.labelEdits.back().second, "z.w3x");
    ASSERT_EQ(lastNotice(), "Renommé en « z.w3x »");
    mainWindow.onCommand(CmdUndo);
    EXPECT_TRUE(fs::exists(root / "maps/a.w3x"));
    EXPECT_FALSE(fs::exists(root / "maps/z.w3x"));
    EXPECT_EQ(storedComment("maps", "a.w3x"), "about a");
    EXPECT_EQ(window.selectedText(IdUpperList), "a.w3x");

    // A new folder goes while it is empty, and stays once it holds anything.
    for (const bool filled : {false, true}) {
        mainWindow.onCommand(CmdCreateFolder);
        window.newFolderDialogs.back()("made");
        ASSERT_EQ(lastNotice(), "Dossier « made » créé");
        if (filled) {
            makeFile("maps/made/m.w3x");
        }
        mainWindow.onCommand(CmdUndo);
        EXPECT_EQ(fs::exists(root / "maps/made"), filled);
    }
    ASSERT_EQ(window.messageBoxes.size(), 1u);
    EXPECT_EQ(window.messageBoxes[0].text,
              "Le dossier « made » n'est plus vide : il reste en place et rien n'a été annulé.");
}

TEST_F(FileCommands, AMapInTheTrashKeepsItsCommentAndARestoreBringsBothBack) {
    click(IdUpperList, "a.w3x");
    window.messageBoxAnswers = {MessageBoxAnswer::Yes};
    mainWindow.onListKeyDown(IdUpperList, KeyDelete);
    ASSERT_FALSE(fs::exists(root / "maps/a.w3x"));
    ASSERT_EQ(lastNotice(), "« a.w3x » mis à la corbeille");
    const fs::path trashed = trash.pathOf(0);
    EXPECT_EQ(storedComment("maps", "a.w3x"), "<none>");
    EXPECT_EQ(getProfileString(trashed.parent_path().string(), trashed.filename().string(),
                               "<none>", 1024, state.settingsPath, NameMatch::Exact),
              "about a");

    mainWindow.onCommand(CmdUndo);
    EXPECT_EQ(readFile(root / "maps/a.w3x"), "A");
    EXPECT_EQ(storedComment("maps", "a.w3x"), "about a");
    EXPECT_EQ(window.selectedText(IdUpperList), "a.w3x");
    EXPECT_EQ(window.controlText(IdCommentBox), "about a");

    // Without a trash the map goes for good, and its comment with it: nothing to undo.
    trash.available = false;
    window.messageBoxAnswers = {MessageBoxAnswer::Yes, MessageBoxAnswer::Yes};
    mainWindow.onListKeyDown(IdUpperList, KeyDelete);
    EXPECT_FALSE(fs::exists(root / "maps/a.w3x"));
    EXPECT_EQ(lastNotice(), "« a.w3x » supprimé définitivement");
    EXPECT_FALSE(lastNoticeUndoes());
    EXPECT_EQ(settingsFile().find("about a"), std::string::npos);
}

TEST_F(FileCommands, SeveralEntriesGoToTheTrashAfterOneQuestionAndComeBackTogether) {
    select({"a.w3x", "sub", "b.w3x"});
    window.messageBoxAnswers = {MessageBoxAnswer::Yes};
    mainWindow.onListKeyDown(IdUpperList, KeyDelete);
    ASSERT_EQ(window.messageBoxes.size(), 1u);
    EXPECT_EQ(window.messageBoxes[0].text,
              "Supprimer ces 3 éléments ?\nIls vont dans la corbeille, chaque dossier avec tout "
              "ce qu'il contient.");
    EXPECT_EQ(window.itemTexts(IdUpperList), (Items{"..", "c.w3x"}));
    EXPECT_EQ(trash.taken.size(), 3u);
    EXPECT_EQ(lastNotice(), "3 éléments mis à la corbeille");

    mainWindow.onCommand(CmdUndo);
    EXPECT_EQ(window.itemTexts(IdUpperList), (Items{"..", "sub", "a.w3x", "b.w3x", "c.w3x"}));
    EXPECT_EQ(storedComment("maps", "b.w3x"), "about b");
    EXPECT_EQ(storedComment("maps/sub", "inner.w3x"), "about inner");

    // Answered No: nothing goes.
    select({"a.w3x", "b.w3x"});
    mainWindow.onListKeyDown(IdUpperList, KeyDelete);
    EXPECT_TRUE(window.messageBoxes.back().text.starts_with("Supprimer ces 2 éléments ?"));
    EXPECT_TRUE(fs::exists(root / "maps/a.w3x"));
    EXPECT_TRUE(fs::exists(root / "maps/b.w3x"));
}

TEST_F(FileCommands, ACtrlDragCopiesUnderAFreeNameWithTheCommentsAndTheUndoTrashesTheCopies) {
    makeFile("dest/a.w3x", "other A");
    select({"a.w3x", "sub"});
    dropSelection(true);

    EXPECT_EQ(readFile(root / "maps/a.w3x"), "A") << "the original stays";
    EXPECT_EQ(readFile(root / "dest/a.w3x"), "other A") << "never overwritten";
    EXPECT_EQ(readFile(root / "dest/a (2).w3x"), "A");
    EXPECT_EQ(readFile(root / "dest/sub/inner.w3x"), "I");
    EXPECT_EQ(storedComment("dest", "a (2).w3x"), "about a");
    EXPECT_EQ(storedComment("dest/sub", "inner.w3x"), "about inner");
    EXPECT_EQ(storedComment("maps", "a.w3x"), "about a");
    EXPECT_EQ(window.itemTexts(IdUpperList), (Items{"..", "sub", "a.w3x", "b.w3x", "c.w3x"}));
    EXPECT_EQ(lastNotice(), "2 éléments copiés dans dest");

    mainWindow.onCommand(CmdUndo);
    EXPECT_FALSE(fs::exists(root / "dest/a (2).w3x"));
    EXPECT_FALSE(fs::exists(root / "dest/sub"));
    EXPECT_EQ(readFile(root / "dest/a.w3x"), "other A");
    EXPECT_EQ(trash.taken.size(), 2u) << "copies go to the trash, never for good";
    EXPECT_EQ(storedComment("maps", "a.w3x"), "about a");

    click(IdUpperList, "c.w3x");
    dropSelection(true);
    EXPECT_EQ(lastNotice(), "Copié dans dest");
}

TEST_F(FileCommands, AFolderNeverGoesIntoItself) {
    click(IdLowerList, "..");
    mainWindow.onCommand(IdOk);
    click(IdLowerList, "maps");
    mainWindow.onCommand(IdOk);
    click(IdLowerList, "sub");
    mainWindow.onCommand(IdOk);
    ASSERT_EQ(state.lowerPane.folder, path("maps/sub"));
    for (const bool copy : {false, true}) {
        select({"sub", "b.w3x"});
        dropSelection(copy);
        EXPECT_TRUE(fs::exists(root / "maps/sub/inner.w3x"));
        EXPECT_FALSE(fs::exists(root / "maps/sub/sub"));
        EXPECT_TRUE(fs::exists(root / "maps/sub/b.w3x")) << "the others go";
        ASSERT_FALSE(window.messageBoxes.empty());
        EXPECT_NE(window.messageBoxes.back().text.find(
                      "un dossier ne peut pas aller dans lui-même ni sous lui-même"),
                  std::string::npos)
            << window.messageBoxes.back().text;
        mainWindow.onCommand(CmdUndo);
        EXPECT_TRUE(fs::exists(root / "maps/b.w3x"));
    }
}

// The window's place at closing, in the settings file, and the next start.
class Session : public ShellTest {
  protected:
    void SetUp() override {
        makeFile("maps/a.w3x", "A");
        makeFile("maps/b.w3x", "B");
        makeFolder("maps/sub");
        makeFolder("other/deep");
    }

    // Closes the window, then starts again as the program does, from the launch folder root.
    void restart() {
        mainWindow.onCommand(IdCancel);
        ASSERT_TRUE(window.mainWindowEnded);
        shutDown(state);
        state = ShellState{};
        state.settingsPath = (root / "Tolvane.ini").string();
        state.trash = &trash;
        window = FakeWindowSystem{};
        window.setEvents(&mainWindow);
        ASSERT_TRUE(setCurrentDirectory(root.string()));
        startUp(state, LaunchArguments{std::nullopt, state.settingsPath});
        mainWindow.onInit();
    }
};

TEST_F(Session, TheNextStartReturnsToBothPanesFoldersAndTheSelectedEntry) {
    start("maps");
    click(IdLowerList, "..");
    mainWindow.onCommand(IdOk);
    click(IdLowerList, "other");
    mainWindow.onCommand(IdOk);
    click(IdUpperList, "b.w3x");
    restart();
    EXPECT_EQ(state.upperPane.folder, path("maps"));
    EXPECT_EQ(state.lowerPane.folder, path("other"));
    EXPECT_EQ(window.selectedText(IdUpperList), "b.w3x");
    EXPECT_EQ(state.shownMap, (EntryPath{path("maps"), "b.w3x"}));
    EXPECT_EQ(state.recentFolders.front(), path("other"));

    // Folders gone since: the usual start.
    fs::remove_all(root / "other");
    restart();
    EXPECT_EQ(state.lowerPane.folder, path("maps"));

    // Turned off, both panes start in the start folder.
    ASSERT_TRUE(writeProfileString("_Prefs_", "ResumeSession", "0", state.settingsPath));
    click(IdLowerList, "sub");
    mainWindow.onCommand(IdOk);
    restart();
    EXPECT_EQ(state.lowerPane.folder, state.upperPane.folder);
}

TEST_F(Session, EscapeClosesTheWindowUnlessTheUserAskedOtherwise) {
    start("maps");
    EXPECT_EQ(window.menuChecks[CmdToggleEscapeQuits], true);
    mainWindow.onCommand(CmdToggleEscapeQuits);
    EXPECT_EQ(window.menuChecks[CmdToggleEscapeQuits], false);
    EXPECT_EQ(getProfileString("_Prefs_", "EscapeQuits", "", 8, state.settingsPath), "0");
    mainWindow.onCommand(CmdEscapeKey);
    EXPECT_FALSE(window.mainWindowEnded);
    mainWindow.onCommand(IdCancel); // the close box always closes
    EXPECT_TRUE(window.mainWindowEnded);

    restart();
    EXPECT_EQ(window.menuChecks[CmdToggleEscapeQuits], false);
    mainWindow.onCommand(CmdToggleEscapeQuits);
    mainWindow.onCommand(CmdEscapeKey);
    EXPECT_TRUE(window.mainWindowEnded);
}

TEST_F(Session, AFolderTypedOrChosenIsListedInItsPane) {
    start("maps");
    const struct {
        std::string typed;
        int listView;
        std::string listed;
    } cases[] = {
        {"  " + path("other/deep") + "\n", IdLowerList, path("other/deep")}, // pasted, blanks
        {"../..", IdLowerList, root.string()}, // relative to the pane's folder
        {"sub", IdUpperList, path("maps/sub")},
        {path("maps"), 0, path("maps")}, // the current pane: the upper one, listed last
    };
    for (const auto& c : cases) {
        mainWindow.onFolderChosen(c.listView, c.typed);
        const FolderPane& pane = c.listView == IdLowerList ? state.lowerPane : state.upperPane;
        EXPECT_EQ(pane.folder, c.listed) << c.typed;
    }
    EXPECT_TRUE(window.messageBoxes.empty());

    mainWindow.onFolderChosen(IdUpperList, path("maps/a.w3x"));
    EXPECT_EQ(state.upperPane.folder, path("maps"));
    ASSERT_EQ(window.messageBoxes.size(), 1u);
    EXPECT_EQ(window.messageBoxes[0].caption, "Aller à");

    // The menu offers the folders visited last, the latest first.
    mainWindow.onRightClick(IdUpperList);
    EXPECT_EQ(window.recentChoices,
              (Items{path("maps"), path("maps/sub"), root.string(), path("other/deep")}));
}

} // namespace
} // namespace tolvane::test
