#include "mapinfo/search.h"
#include "platform/error_reason.h"
#include "shell/file_operations.h"
#include "tests/mapinfo/map_fixture.h"
#include "tests/shell/shell_fixture.h"

#include <algorithm>
#include <cerrno>
#include <functional>

namespace tolvane::test {
namespace {

// A folder "maps" with a subfolder, three maps (b.w3x with a comment) and a lower pane walked
// into "dest" beside it.
class FileOperations : public ShellTest {
  protected:
    void SetUp() override {
        makeFolder("maps/sub");
        makeFile("maps/sub/inside");
        makeFile("maps/a.w3x", "A");
        makeFile("maps/b.w3x", "B");
        makeFile("maps/c.w3x", "C");
        makeFolder("dest/sub");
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

    void rename(int listView, const std::string& from, const std::optional<std::string>& to) {
        click(listView, from);
        mainWindow.onListKeyDown(listView, KeyF2);
        ASSERT_FALSE(window.labelEdits.empty());
        const auto [editedList, index] = window.labelEdits.back();
        EXPECT_EQ(editedList, listView);
        mainWindow.onEndLabelEdit(listView, index, to);
    }

    void drag(Point start, Point drop, uint32_t hitFlags) {
        window.hitFlags[IdLowerList] = hitFlags;
        mainWindow.onBeginDrag(IdUpperList, start);
        mainWindow.onMouseMove(Point{100, 200});
        mainWindow.onLeftButtonUp(drop);
    }
};

TEST_F(FileOperations, NewFolderIsCreatedInThePaneCurrentWhenValidated) {
    mainWindow.onListKeyDown(IdUpperList, KeyInsert);
    mainWindow.onCommand(CmdCreateFolder);
    ASSERT_EQ(window.newFolderDialogs.size(), 2u);
    window.newFolderDialogs[0]("New maps");
    EXPECT_TRUE(std::filesystem::is_directory(root / "maps/New maps"));
    EXPECT_EQ(window.itemTexts(IdUpperList),
              (Items{"..", "New maps", "sub", "a.w3x", "b.w3x", "c.w3x"}));
    EXPECT_EQ(window.selectedText(IdUpperList), "New maps"); // the new folder, once made

    // The second dialog acts on the pane that is current when it is validated.
    click(IdLowerList, "sub");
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
    // No name makes no folder and needs no word; a taken one is reported.
    ASSERT_EQ(window.messageBoxes.size(), 2u);
    EXPECT_EQ(window.messageBoxes[0].text,
              "Impossible de créer le dossier « sub ».\n\n" + errorReason(EEXIST));
    EXPECT_EQ(window.messageBoxes[1].caption, "Création dossier");
    EXPECT_EQ(window.messageBoxes[1].kind, MessageBoxKind::OkWarning);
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

    // With an empty box the stored comment goes with the map.
    window.setControlText(IdCommentBox, "");
    rename(IdUpperList, "renamed.w3x", "again.w3x");
    EXPECT_EQ(storedComment("maps", "renamed.w3x"), "<none>");
    EXPECT_EQ(storedComment("maps", "again.w3x"), "edited||not saved");
}

TEST_F(FileOperations, RefusedRenamesChangeNothing) {
    const std::string settingsBefore = settingsFile();
    rename(IdUpperList, "b.w3x", std::nullopt); // cancelled
    rename(IdUpperList, "b.w3x", "b.w3x");      // left as it was
    rename(IdUpperList, "b.w3x", "");           // empty
    rename(IdUpperList, "..", "parent");
    EXPECT_TRUE(window.messageBoxes.empty());
    rename(IdUpperList, "b.w3x", "a.w3x"); // taken: the only one that is a failure
    ASSERT_EQ(window.messageBoxes.size(), 1u);
    EXPECT_EQ(window.messageBoxes[0].text,
              "Impossible de renommer « b.w3x » en « a.w3x ».\n\n" + errorReason(EEXIST));
    EXPECT_EQ(window.itemTexts(IdUpperList), (Items{"..", "sub", "a.w3x", "b.w3x", "c.w3x"}));
    EXPECT_EQ(std::filesystem::file_size(root / "maps/a.w3x"), 1u);
    EXPECT_TRUE(exists("maps/b.w3x"));
    EXPECT_FALSE(exists("parent"));
    EXPECT_EQ(settingsFile(), settingsBefore);
}

TEST_F(FileOperations, ANameThatIsNoUtf8IsRenamedOnlyToANameTheUserTyped) {
    makeFile("maps/caf\xe9.w3x", "latin");
    makeFile("maps/\xb0\xa1.w3x", "korean");
    storeComment("maps", "caf\xe9.w3x", "old comment");
    mainWindow.onListKeyDown(IdUpperList, KeyF5);
    // The label editor gives back the name as shown when the user leaves it as it is.
    rename(IdUpperList, "caf\\xE9.w3x", "caf\\xE9.w3x");
    rename(IdUpperList, "\\xB0\\xA1.w3x", "\\xB0\\xA1.w3x");
    EXPECT_EQ(readFile(root / "maps/caf\xe9.w3x"), "latin");
    EXPECT_EQ(readFile(root / "maps/\xb0\xa1.w3x"), "korean");
    EXPECT_TRUE(window.messageBoxes.empty());

    // A typed name is written as UTF-8, and the comment goes with the map.
    rename(IdUpperList, "caf\\xE9.w3x", "caf\xc3\xa9.w3x");
    EXPECT_EQ(readFile(root / "maps/caf\xc3\xa9.w3x"), "latin");
    EXPECT_FALSE(exists("maps/caf\xe9.w3x"));
    EXPECT_EQ(storedComment("maps", "caf\xc3\xa9.w3x"), "old comment");
    EXPECT_EQ(storedComment("maps", "caf\xe9.w3x"), "<none>");
}

TEST_F(FileOperations, AnEditOfANameThatIsNoUtf8KeepsTheBytesLeftAsShown) {
    // "Plünder" written in Latin-1, as an old editor saved it.
    const std::string latin1 = "Pl\xfc"
                               "nder.w3x";
    makeFile("maps/" + latin1, "map");
    storeComment("maps", latin1, "kept");
    mainWindow.onListKeyDown(IdUpperList, KeyF5);
    window.setControlText(IdCommentBox, "");
    rename(IdUpperList, "Pl\\xFCnder.w3x", "Pl\\xFCnder (2).w3x");
    const std::string renamed = "Pl\xfc"
                                "nder (2).w3x";
    EXPECT_EQ(readFile(root / ("maps/" + renamed)), "map");
    EXPECT_FALSE(exists("maps/Pl\\xFCnder (2).w3x")); // never the four characters of the form
    EXPECT_EQ(state.upperPane.entries.back().name, renamed);
    EXPECT_EQ(window.selectedText(IdUpperList), "Pl\\xFCnder (2).w3x");
    EXPECT_EQ(storedComment("maps", renamed), "kept");
    EXPECT_TRUE(window.messageBoxes.empty());
}

TEST_F(FileOperations, ANameHoldingASlashIsRefusedWithTheReason) {
    const std::string settingsBefore = settingsFile();
    for (const char* typed : {"AC/DC.w3x", "sub/b.w3x", "/tmp/b.w3x", "b\\x2F.w3x"}) {
        rename(IdUpperList, "b.w3x", typed);
    }
    ASSERT_EQ(window.messageBoxes.size(), 4u);
    EXPECT_EQ(window.messageBoxes[0].text,
              "Impossible de renommer « b.w3x » en « AC/DC.w3x ».\n\nUn nom ne peut pas contenir "
              "« / », qui sépare les dossiers d'un chemin.");
    // A slash typed as the form of its byte is a slash all the same.
    EXPECT_EQ(window.messageBoxes[3].text,
              "Impossible de renommer « b.w3x » en « b/.w3x ».\n\nUn nom ne peut pas contenir « / "
              "», qui sépare les dossiers d'un chemin.");
    EXPECT_TRUE(exists("maps/b.w3x"));
    EXPECT_FALSE(exists("maps/sub/b.w3x"));
    EXPECT_EQ(window.itemTexts(IdUpperList), (Items{"..", "sub", "a.w3x", "b.w3x", "c.w3x"}));
    EXPECT_EQ(settingsFile(), settingsBefore);
}

TEST_F(FileOperations, RenameInTheLowerPaneUsesItsFolderAndNotTheUpperMapsComment) {
    rename(IdLowerList, "sub", "moved");
    EXPECT_TRUE(std::filesystem::is_directory(root / "dest/moved"));
    EXPECT_EQ(window.itemTexts(IdLowerList), (Items{"..", "moved"}));
    // The comment box belongs to b.w3x of the upper pane: it stays with it.
    EXPECT_EQ(storedComment("dest", "moved"), "<none>");
    EXPECT_EQ(storedComment("maps", "b.w3x"), "line one||line two");
}

TEST_F(FileOperations, RenamingAFolderCarriesTheCommentsOfEverythingBeneathIt) {
    makeFile("maps/sub/deeper/x.w3x");
    makeFolder("maps/subway");
    storeComment("maps", "sub", "the folder itself");
    storeComment("maps/sub", "inside", "one level down");
    storeComment("maps/sub/deeper", "x.w3x", "two levels down");
    storeComment("maps/subway", "y.w3x", "a neighbour");
    storeComment("maps/renamed", "inside", "left by an older folder of that name");

    rename(IdUpperList, "sub", "renamed");

    EXPECT_TRUE(exists("maps/renamed/deeper/x.w3x"));
    EXPECT_EQ(storedComment("maps", "renamed"), "the folder itself");
    EXPECT_EQ(storedComment("maps/renamed", "inside"), "one level down");
    EXPECT_EQ(storedComment("maps/renamed/deeper", "x.w3x"), "two levels down");
    EXPECT_EQ(storedComment("maps/subway", "y.w3x"), "a neighbour");
    for (const char* gone : {"maps/sub", "maps/sub/deeper"}) {
        EXPECT_EQ(settingsFile().find("[" + path(gone) + "]\n"), std::string::npos)
            << gone << " has no section left: " << settingsFile();
    }
}

TEST_F(FileOperations, DeleteAsksNamingTheEntryThenPutsItInTheTrash) {
    mainWindow.onListKeyDown(IdUpperList, KeyDelete); // the script answers No
    ASSERT_EQ(window.messageBoxes.size(), 1u);
    EXPECT_EQ(window.messageBoxes[0].text, "Supprimer cet élément ?\nb.w3x");
    EXPECT_EQ(window.messageBoxes[0].caption, "Suppression");
    EXPECT_EQ(window.messageBoxes[0].kind, MessageBoxKind::YesNoQuestion);
    EXPECT_TRUE(exists("maps/b.w3x"));

    storeComment("maps", "c.w3x", "about c");
    window.messageBoxAnswers.push_back(MessageBoxAnswer::Yes);
    mainWindow.onCommand(CmdDelete);
    EXPECT_FALSE(exists("maps/b.w3x"));
    ASSERT_EQ(trash.taken, std::vector<std::string>{path("maps/b.w3x")});
    EXPECT_EQ(readFile(trash.pathOf(0)), "B");
    EXPECT_EQ(storedComment("maps", "b.w3x"), "<none>");
    EXPECT_EQ(window.itemTexts(IdUpperList), (Items{"..", "sub", "a.w3x", "c.w3x"}));
    EXPECT_EQ(window.selectedText(IdUpperList), "c.w3x");
    EXPECT_EQ(window.controlText(IdCommentBox), "about c");
    EXPECT_EQ(window.messageBoxes.size(), 2u);
}

TEST_F(FileOperations, WithoutATrashDeleteAsksAgainBeforeDeletingForGood) {
    trash.available = false;
    window.messageBoxAnswers = {MessageBoxAnswer::Yes, MessageBoxAnswer::No};
    mainWindow.onCommand(CmdDelete);
    ASSERT_EQ(window.messageBoxes.size(), 2u);
    EXPECT_EQ(window.messageBoxes[1].text,
              "« b.w3x » ne peut pas aller dans la corbeille :\n"
              "no trash in this test\n\nLe supprimer définitivement ?");
    EXPECT_EQ(window.messageBoxes[1].kind, MessageBoxKind::YesNoQuestion);
    EXPECT_TRUE(exists("maps/b.w3x"));
    EXPECT_EQ(storedComment("maps", "b.w3x"), "line one||line two");

    window.messageBoxAnswers = {MessageBoxAnswer::Yes, MessageBoxAnswer::Yes};
    mainWindow.onCommand(CmdDelete);
    EXPECT_FALSE(exists("maps/b.w3x"));
    EXPECT_EQ(storedComment("maps", "b.w3x"), "<none>");
    EXPECT_EQ(window.itemTexts(IdUpperList), (Items{"..", "sub", "a.w3x", "c.w3x"}));
}

TEST_F(FileOperations, DeleteTakesTheEntryWhenAskedAndNeverAnotherOne) {
    storeComment("maps", "c.w3x", "about c");
    // While the question is open, the search dialog selects c.w3x.
    mainWindow.onListKeyDown(IdUpperList, KeyF3);
    window.whileMessageBoxOpen = [this] {
        window.searchDialogs[0].onSearch(static_cast<int>(SearchField::Comment), "about c", 1);
    };
    window.messageBoxAnswers.push_back(MessageBoxAnswer::Yes);
    mainWindow.onCommand(CmdDelete);
    EXPECT_EQ(window.messageBoxes[0].text, "Supprimer cet élément ?\nb.w3x");
    EXPECT_FALSE(exists("maps/b.w3x"));
    EXPECT_TRUE(exists("maps/c.w3x"));
    EXPECT_EQ(storedComment("maps", "c.w3x"), "about c");
    EXPECT_EQ(window.itemTexts(IdUpperList), (Items{"..", "sub", "a.w3x", "c.w3x"}));

    // An entry renamed while the question is open is no longer the one asked about.
    click(IdUpperList, "a.w3x");
    window.whileMessageBoxOpen = [this] { mainWindow.onEndLabelEdit(IdUpperList, 2, "kept.w3x"); };
    window.messageBoxAnswers.push_back(MessageBoxAnswer::Yes);
    mainWindow.onCommand(CmdDelete);
    EXPECT_TRUE(exists("maps/kept.w3x"));
    EXPECT_EQ(trash.taken.size(), 1u);
}

TEST_F(FileOperations, DeleteNeverOffersTheParentAndTakesAFolderFromTheLowerPane) {
    click(IdUpperList, "..");
    mainWindow.onCommand(CmdDelete);
    EXPECT_TRUE(window.messageBoxes.empty()) << "the parent entry is not offered for deletion";

    click(IdLowerList, "sub");
    window.messageBoxAnswers.push_back(MessageBoxAnswer::Yes);
    mainWindow.onCommand(CmdDelete);
    EXPECT_FALSE(exists("dest/sub"));
    EXPECT_TRUE(exists("maps/sub"));
    EXPECT_EQ(trash.taken, std::vector<std::string>{path("dest/sub")});
    EXPECT_EQ(window.itemTexts(IdLowerList), (Items{".."}));
}

TEST_F(FileOperations, AFolderGoesToTheTrashWholeAndTheCommentsBeneathItGoWithIt) {
    makeFile("maps/sub/deeper/x.w3x", "X");
    makeFolder("maps/subway");
    storeComment("maps", "sub", "the folder itself");
    storeComment("maps/sub", "inside", "one level down");
    storeComment("maps/sub/deeper", "x.w3x", "two levels down");
    storeComment("maps/subway", "y.w3x", "a neighbour");

    click(IdUpperList, "sub");
    window.messageBoxAnswers.push_back(MessageBoxAnswer::Yes);
    mainWindow.onCommand(CmdDelete);

    ASSERT_EQ(window.messageBoxes.size(), 1u);
    EXPECT_EQ(window.messageBoxes[0].text, "Supprimer cet élément ?\nLe dossier « sub » et tout ce "
                                           "qu'il contient vont dans la corbeille.");
    EXPECT_FALSE(exists("maps/sub"));
    ASSERT_EQ(trash.taken, std::vector<std::string>{path("maps/sub")});
    EXPECT_EQ(readFile(trash.pathOf(0) / "deeper/x.w3x"), "X");
    EXPECT_TRUE(std::filesystem::exists(trash.pathOf(0) / "inside"));
    EXPECT_EQ(storedComment("maps", "sub"), "<none>");
    EXPECT_EQ(storedComment("maps/sub", "inside"), "<none>");
    EXPECT_EQ(storedComment("maps/sub/deeper", "x.w3x"), "<none>");
    for (const char* gone : {"maps/sub", "maps/sub/deeper"}) {
        EXPECT_EQ(settingsFile().find("[" + path(gone) + "]"), std::string::npos)
            << gone << " has no section left: " << settingsFile();
    }
    EXPECT_TRUE(exists("maps/subway"));
    EXPECT_EQ(storedComment("maps/subway", "y.w3x"), "a neighbour");
    EXPECT_EQ(storedComment("maps", "b.w3x"), "line one||line two");
    EXPECT_EQ(window.itemTexts(IdUpperList), (Items{"..", "a.w3x", "b.w3x", "c.w3x"}));
}

TEST_F(FileOperations, AFolderThatHoldsAnythingIsNeverDeletedForGood) {
    storeComment("maps/sub", "inside", "one level down");
    const std::string settingsBefore = settingsFile();
    trash.available = false;
    click(IdUpperList, "sub");
    window.messageBoxAnswers = {MessageBoxAnswer::Yes, MessageBoxAnswer::Yes};
    mainWindow.onCommand(CmdDelete);

    ASSERT_EQ(window.messageBoxes.size(), 2u);
    EXPECT_EQ(window.messageBoxes[1].kind, MessageBoxKind::OkWarning);
    EXPECT_EQ(window.messageBoxes[1].text,
              "Le dossier « sub » ne peut pas aller dans la corbeille ; il reste en place avec "
              "tout ce qu'il contient, car un dossier qui n'est pas vide n'est jamais supprimé "
              "définitivement.\n\nno trash in this test");
    EXPECT_TRUE(exists("maps/sub/inside"));
    EXPECT_EQ(settingsFile(), settingsBefore);
    EXPECT_EQ(window.itemTexts(IdUpperList), (Items{"..", "sub", "a.w3x", "b.w3x", "c.w3x"}));

    // An empty one is offered, as a file is.
    std::filesystem::remove(root / "maps/sub/inside");
    window.messageBoxAnswers = {MessageBoxAnswer::Yes, MessageBoxAnswer::Yes};
    mainWindow.onCommand(CmdDelete);
    ASSERT_EQ(window.messageBoxes.size(), 4u);
    EXPECT_EQ(window.messageBoxes[3].kind, MessageBoxKind::YesNoQuestion);
    EXPECT_FALSE(exists("maps/sub"));
}

TEST_F(FileOperations, ALinkToAFolderGoesAsTheLinkAndItsFolderStaysWhole) {
    makeFile("elsewhere/target/t.w3x", "T");
    storeComment("elsewhere/target", "t.w3x", "about t");
    const auto linkTheTarget = [this] {
        std::filesystem::create_directory_symlink(root / "elsewhere/target", root / "maps/link");
        mainWindow.onListKeyDown(IdUpperList, KeyF5);
        click(IdUpperList, "link");
    };
    const auto targetIsWhole = [this] {
        EXPECT_EQ(readFile(root / "elsewhere/target/t.w3x"), "T");
        EXPECT_EQ(storedComment("elsewhere/target", "t.w3x"), "about t");
    };

    // No trash: the link alone is deleted for good, once the user agrees.
    trash.available = false;
    linkTheTarget();
    window.messageBoxAnswers = {MessageBoxAnswer::Yes, MessageBoxAnswer::Yes};
    mainWindow.onCommand(CmdDelete);
    ASSERT_EQ(window.messageBoxes.size(), 2u);
    EXPECT_EQ(window.messageBoxes[0].text,
              "Supprimer cet élément ?\nLe lien « link » va dans la corbeille ; le dossier vers "
              "lequel il mène reste en place avec son contenu.");
    EXPECT_FALSE(std::filesystem::is_symlink(root / "maps/link"));
    targetIsWhole();

    trash.available = true;
    linkTheTarget();
    window.messageBoxAnswers = {MessageBoxAnswer::Yes};
    mainWindow.onCommand(CmdDelete);
    EXPECT_FALSE(std::filesystem::is_symlink(root / "maps/link"));
    ASSERT_EQ(trash.taken, std::vector<std::string>{path("maps/link")});
    EXPECT_TRUE(std::filesystem::is_symlink(trash.pathOf(0)));
    targetIsWhole();
    EXPECT_EQ(window.itemTexts(IdUpperList), (Items{"..", "sub", "a.w3x", "b.w3x", "c.w3x"}));
}

TEST_F(FileOperations, AnEntryReplacedOnTheDiskIsNeverTheOneDeleted) {
    const struct {
        const char* what;
        std::function<void()> replace; // run while the question is open
    } cases[] = {
        {"another folder",
         [this] {
             std::filesystem::rename(root / "maps/sub", root / "maps/old");
             makeFolder("maps/sub");
         }},
        {"a link to the folder",
         [this] {
             std::filesystem::rename(root / "maps/sub", root / "maps/old");
             std::filesystem::create_directory_symlink(root / "maps/old", root / "maps/sub");
         }},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(root / "maps/sub");
        std::filesystem::remove_all(root / "maps/old");
        makeFile("maps/sub/inside");
        mainWindow.onListKeyDown(IdUpperList, KeyF5);
        click(IdUpperList, "sub");
        window.messageBoxes.clear();
        window.whileMessageBoxOpen = c.replace;
        window.messageBoxAnswers = {MessageBoxAnswer::Yes};
        mainWindow.onCommand(CmdDelete);
        window.whileMessageBoxOpen = nullptr;
        EXPECT_TRUE(trash.taken.empty()) << c.what;
        EXPECT_TRUE(exists("maps/sub")) << c.what;
        EXPECT_TRUE(exists("maps/old/inside")) << c.what;
        ASSERT_EQ(window.messageBoxes.size(), 2u) << c.what;
        EXPECT_EQ(window.messageBoxes[1].text,
                  "« sub » a été remplacé depuis la question : rien n'a été supprimé.")
            << c.what;
    }

    // A file listed as a map that has become a folder is not asked about.
    std::filesystem::remove(root / "maps/c.w3x");
    makeFolder("maps/c.w3x");
    click(IdUpperList, "c.w3x");
    window.messageBoxes.clear();
    mainWindow.onCommand(CmdDelete);
    ASSERT_EQ(window.messageBoxes.size(), 1u);
    EXPECT_EQ(window.messageBoxes[0].text, "« c.w3x » n'est plus ce que le volet montre : rien "
                                           "n'a été supprimé. Rafraîchissez le volet (F5).");
    EXPECT_TRUE(trash.taken.empty());
}

TEST_F(FileOperations, DeletingAnEntryGoneMeanwhileSaysSo) {
    std::filesystem::remove(root / "maps/b.w3x");
    window.messageBoxAnswers.push_back(MessageBoxAnswer::Yes);
    mainWindow.onCommand(CmdDelete);
    ASSERT_EQ(window.messageBoxes.size(), 1u) << "nothing is asked about an entry that is gone";
    EXPECT_EQ(window.messageBoxes[0].text,
              "Impossible de supprimer « b.w3x ».\n\n" + errorReason(ENOENT));
    EXPECT_EQ(storedComment("maps", "b.w3x"), "line one||line two");
}

TEST_F(FileOperations, DropOnTheLowerPaneMovesTheMapWithItsComment) {
    drag(Point{20, 60}, Point{40, 450}, HitNowhere);
    EXPECT_EQ(window.calls, (std::vector<std::string>{"beginDragImage 1002 3 20,60", "captureMouse",
                                                      "moveDragImage 100,200",
                                                      "showDropTarget 1011 on", "releaseMouse",
                                                      "endDragImage", "showDropTarget 1011 off"}));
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

TEST_F(FileOperations, TheLowerPathLineIsMarkedOnlyWhileTheDragIsWhereADropCounts) {
    const auto moveOver = [this](uint32_t hitFlags) {
        window.hitFlags[IdLowerList] = hitFlags;
        mainWindow.onMouseMove(Point{40, 300});
        return window.dropTarget;
    };
    window.hitFlags[IdLowerList] = HitOutside;
    mainWindow.onBeginDrag(IdUpperList, Point{20, 60});
    EXPECT_EQ(moveOver(HitOutside), 0);
    EXPECT_EQ(moveOver(HitOnItemLabel), IdLowerPathLine) << "over a folder row";
    EXPECT_EQ(moveOver(HitNowhere), IdLowerPathLine);
    EXPECT_EQ(moveOver(HitOutside), 0) << "the drag has left the lower pane";
    EXPECT_EQ(moveOver(HitOnItemIcon), IdLowerPathLine);
    EXPECT_EQ(std::count(window.calls.begin(), window.calls.end(), "showDropTarget 1011 on"), 2)
        << "marked once each time the drag comes in";

    // Released outside: the mark goes, and nothing moves.
    window.hitFlags[IdLowerList] = HitOutside;
    mainWindow.onLeftButtonUp(Point{40, 100});
    EXPECT_EQ(window.dropTarget, 0);
    EXPECT_TRUE(exists("maps/b.w3x"));
    mainWindow.onMouseMove(Point{40, 300});
    EXPECT_EQ(window.calls.back(), "showDropTarget 1011 off") << "no drag, no mark";
}

TEST_F(FileOperations, DropOnAFolderItemStillMovesIntoTheLowerPanesFolder) {
    drag(Point{20, 60}, Point{40, 430}, HitOnItemLabel);
    EXPECT_TRUE(exists("dest/b.w3x"));
    EXPECT_FALSE(exists("dest/sub/b.w3x"));
}

TEST_F(FileOperations, DropWithAnEmptyCommentBoxMovesTheStoredComment) {
    window.setControlText(IdCommentBox, "");
    drag(Point{20, 60}, Point{40, 430}, HitOnItemIcon);
    EXPECT_TRUE(exists("dest/b.w3x"));
    EXPECT_EQ(storedComment("maps", "b.w3x"), "<none>");
    EXPECT_EQ(storedComment("dest", "b.w3x"), "line one||line two");
}

TEST_F(FileOperations, DropOutsideOrOntoATakenNameMovesNothing) {
    const std::string settingsBefore = settingsFile();
    drag(Point{20, 60}, Point{40, 100}, HitOutside);
    EXPECT_FALSE(state.dragInProgress);
    EXPECT_FALSE(window.mouseCaptured);
    EXPECT_FALSE(window.dragImageShown);

    makeFile("dest/b.w3x", "other");
    drag(Point{20, 60}, Point{40, 450}, HitNowhere);
    ASSERT_EQ(window.messageBoxes.size(), 1u);
    EXPECT_EQ(window.messageBoxes[0].text, "Impossible de déplacer « b.w3x » vers « " +
                                               path("dest") + " ».\n\n" + errorReason(EEXIST));
    EXPECT_FALSE(state.dragInProgress);
    EXPECT_EQ(std::filesystem::file_size(root / "maps/b.w3x"), 1u);
    EXPECT_EQ(std::filesystem::file_size(root / "dest/b.w3x"), 5u);
    EXPECT_EQ(window.itemTexts(IdUpperList), (Items{"..", "sub", "a.w3x", "b.w3x", "c.w3x"}));
    EXPECT_EQ(settingsFile(), settingsBefore);
}

TEST_F(FileOperations, DragStartsOnlyForAnEntryOfTheUpperPaneBetweenDifferentFolders) {
    click(IdUpperList, "..");
    mainWindow.onBeginDrag(IdUpperList, Point{1, 1});
    click(IdLowerList, "sub");
    mainWindow.onBeginDrag(IdLowerList, Point{1, 1});
    click(IdUpperList, "a.w3x");
    mainWindow.onBeginDrag(IdLowerList, Point{1, 1});
    EXPECT_FALSE(state.dragInProgress);

    // Both panes on the same folder.
    click(IdLowerList, "..");
    mainWindow.onCommand(IdOk);
    click(IdLowerList, "maps");
    mainWindow.onCommand(IdOk);
    click(IdUpperList, "a.w3x");
    mainWindow.onBeginDrag(IdUpperList, Point{1, 1});
    EXPECT_FALSE(state.dragInProgress);
    EXPECT_TRUE(window.calls.empty());
    // Without a drag, mouse moves and releases do nothing.
    mainWindow.onMouseMove(Point{1, 1});
    mainWindow.onLeftButtonUp(Point{1, 1});
    EXPECT_TRUE(window.calls.empty());
}

// The upper pane on work/A and the lower pane on work/B, each folder holding a map m.w3x; then
// work/A is renamed from outside, behind the window's back.
class VanishedFolder : public ShellTest {
  protected:
    void SetUp() override {
        makeFolder("work/A");
        makeFolder("work/B/sub");
        writeMap(root / "work/A", "m.w3x", sampleMap("Map of A"));
        writeMap(root / "work/B", "m.w3x", sampleMap("Map of B"));
    }

    void openPanesThenMoveA() {
        if (exists("work/A2")) {
            std::filesystem::rename(root / "work/A2", root / "work/A");
        }
        start("work/A");
        for (const char* folder : {"..", "B"}) {
            click(IdLowerList, folder);
            mainWindow.onCommand(IdOk);
        }
        click(IdUpperList, "m.w3x");
        ASSERT_EQ(window.controlText(IdMapName), "Nom : Map of A");
        std::filesystem::rename(root / "work/A", root / "work/A2");
        window.messageBoxes.clear();
    }

    std::vector<std::string> names(const std::filesystem::path& folder) const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(root / folder)) {
            found.push_back(entry.path().filename().string());
        }
        std::sort(found.begin(), found.end());
        return found;
    }
};

TEST_F(VanishedFolder, CommandsTouchNothingSaySoAndListTheNearestFolder) {
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"delete",
         [this] {
             window.messageBoxAnswers = {MessageBoxAnswer::Yes, MessageBoxAnswer::Yes};
             mainWindow.onListKeyDown(IdUpperList, KeyDelete);
         }},
        {"rename", [this] { mainWindow.onEndLabelEdit(IdUpperList, 1, "renamed.w3x"); }},
        {"new folder",
         [this] {
             mainWindow.onCommand(CmdCreateFolder);
             window.newFolderDialogs.back()("made");
         }},
        {"drop",
         [this] {
             window.hitFlags[IdLowerList] = HitNowhere;
             mainWindow.onBeginDrag(IdUpperList, Point{1, 1});
             mainWindow.onLeftButtonUp(Point{1, 1});
         }},
    };
    for (const auto& [command, run] : commands) {
        openPanesThenMoveA();
        run();
        EXPECT_EQ(names("work"), (Items{"A2", "B"})) << command;
        EXPECT_EQ(names("work/A2"), Items{"m.w3x"}) << command;
        EXPECT_EQ(names("work/B"), (Items{"m.w3x", "sub"})) << command;
        EXPECT_TRUE(trash.taken.empty()) << command;
        ASSERT_EQ(window.messageBoxes.size(), 1u) << command;
        const std::string said = "Le dossier « " + path("work/A") + " » n'existe plus ou a changé";
        EXPECT_TRUE(window.messageBoxes[0].text.starts_with(said))
            << command << ": " << window.messageBoxes[0].text;
        EXPECT_EQ(state.upperPane.folder, path("work")) << command;
        EXPECT_EQ(window.itemTexts(IdUpperList), (Items{"..", "A2", "B"})) << command;
    }
    EXPECT_EQ(getProfileString(path("work/B"), "m.w3x", "<none>", 1024, state.settingsPath),
              "<none>");
}

TEST_F(VanishedFolder, TheSummaryReadsNoMapOfAnotherFolder) {
    openPanesThenMoveA();
    click(IdUpperList, "..");
    click(IdUpperList, "m.w3x");
    EXPECT_EQ(window.controlText(IdMapName), "Nom : ?");
}

} // namespace
} // namespace tolvane::test
