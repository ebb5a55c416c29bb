#include "shell/main_window.h"
#include "shell/map_search.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/fifo.h"
#include "tests/support/map_members.h"

namespace tolvane::test {
namespace {

class MainWindowDispatch : public ShellTest {
  protected:
    void SetUp() override {
        lastSearchField = SearchField::Title;
        makeFolder("maps/sub");
        makeFolder("other");
        makeFile("maps/a.w3x");
        makeFile("maps/b.w3x");
        storeComment("maps", "a.w3x", "about a");
        storeComment("maps", "b.w3x", "about b");
        start("maps");
    }
};

TEST_F(MainWindowDispatch, InitListsBothPanesShowsTheEmptySummaryAndFocusesTheUpperPane) {
    EXPECT_EQ(window.itemTexts(IdUpperList), (Items{"..", "sub", "a.w3x", "b.w3x"}));
    EXPECT_EQ(window.itemTexts(IdLowerList), (Items{"..", "sub"}));
    EXPECT_EQ(window.controlText(IdMapName), "Nom : ?");
    EXPECT_EQ(window.controlText(IdLoadingText), "?");
    EXPECT_EQ(window.controlText(IdCommentBox), "");
    EXPECT_GE(window.minimapDraws, 1);
    EXPECT_EQ(window.focusedControl, IdUpperList);
    EXPECT_EQ(state.current, UpperPane);

    const int draws = window.minimapDraws;
    mainWindow.onPaint();
    EXPECT_EQ(window.minimapDraws, draws + 1);
}

TEST_F(MainWindowDispatch, UpperSelectionLoadsTheSummaryLowerSelectionChangesNothing) {
    click(IdUpperList, "b.w3x");
    EXPECT_EQ(window.controlText(IdCommentBox), "about b");
    EXPECT_EQ(window.controlText(IdAuthor), "Auteur : ?");

    window.setControlText(IdCommentBox, "typing");
    click(IdLowerList, "sub");
    mainWindow.onItemChanged(IdUpperList, 2, false); // a lost selection
    mainWindow.onItemChanged(IdUpperList, 99, true); // not an entry
    EXPECT_EQ(window.controlText(IdCommentBox), "typing");

    click(IdUpperList, "sub");
    EXPECT_EQ(window.controlText(IdCommentBox), "");
    EXPECT_EQ(window.controlText(IdMapName), "Nom : ?");
}

TEST_F(MainWindowDispatch, EscapeEndsTheWindow) {
    mainWindow.onCommand(IdCancel);
    EXPECT_TRUE(window.mainWindowEnded);
}

TEST_F(MainWindowDispatch, RightClickMenuActsOnTheClickedPane) {
    click(IdLowerList, "sub");
    window.cursor = Point{60, 470};
    mainWindow.onRightClick(IdLowerList);
    ASSERT_EQ(window.contextMenus.size(), 1u);
    EXPECT_EQ(window.contextMenus[0].x, 60);
    EXPECT_EQ(window.contextMenus[0].y, 470);

    window.messageBoxAnswers.push_back(MessageBoxAnswer::Yes);
    mainWindow.onCommand(CmdDelete);
    EXPECT_FALSE(exists("maps/sub"));
    EXPECT_EQ(window.itemTexts(IdLowerList), (Items{".."}));
    // The upper pane still lists it until its next listing.
    EXPECT_EQ(window.itemTexts(IdUpperList), (Items{"..", "sub", "a.w3x", "b.w3x"}));
    EXPECT_TRUE(exists("maps/a.w3x"));
}

TEST_F(MainWindowDispatch, MenuKeyOpensTheMenuAtTheSelectedEntry) {
    click(IdUpperList, "a.w3x");
    mainWindow.onListKeyDown(IdUpperList, KeyApplications);
    const Point expected{FakeWindowSystem::UpperListOrigin.x,
                         FakeWindowSystem::UpperListOrigin.y + 2 * FakeWindowSystem::ItemHeight};
    ASSERT_EQ(window.contextMenus.size(), 1u);
    EXPECT_EQ(window.contextMenus[0].x, expected.x);
    EXPECT_EQ(window.contextMenus[0].y, expected.y);

    // With nothing selected the menu opens at the cursor.
    window.list(IdUpperList).selected = -1;
    window.cursor = Point{7, 9};
    mainWindow.onListKeyDown(IdUpperList, KeyApplications);
    ASSERT_EQ(window.contextMenus.size(), 2u);
    EXPECT_EQ(window.contextMenus[1].x, 7);
    EXPECT_EQ(window.contextMenus[1].y, 9);
}

TEST_F(MainWindowDispatch, KeysAndMenuCommandsActOnTheCurrentPane) {
    click(IdLowerList, "sub");
    mainWindow.onListKeyDown(IdLowerList, KeyF2);
    mainWindow.onCommand(CmdRename);
    EXPECT_EQ(window.labelEdits,
              (std::vector<std::pair<int, int>>{{IdLowerList, 1}, {IdLowerList, 1}}));

    mainWindow.onListKeyDown(IdLowerList, KeyInsert);
    ASSERT_EQ(window.newFolderDialogs.size(), 1u);
    window.newFolderDialogs[0]("made");
    EXPECT_TRUE(exists("maps/made"));
    EXPECT_EQ(window.itemTexts(IdLowerList), (Items{"..", "made", "sub"}));

    mainWindow.onListKeyDown(IdLowerList, KeyBackspace);
    EXPECT_EQ(state.lowerPane.folder, root.string());
    EXPECT_EQ(window.selectedText(IdLowerList), "maps");
    EXPECT_EQ(state.upperPane.folder, path("maps"));
}

TEST_F(MainWindowDispatch, RefreshListsTheCurrentPanesOwnFolderAndKeepsItsSelectedEntry) {
    click(IdLowerList, "..");
    mainWindow.onCommand(IdOk);
    ASSERT_EQ(state.lowerPane.folder, root.string());
    click(IdUpperList, "a.w3x"); // leaves the upper pane's folder current
    makeFile("maps/c.w3x");
    makeFolder("new");

    window.setFocus(IdLowerList);
    mainWindow.onListKeyDown(IdLowerList, KeyF5);
    EXPECT_EQ(state.lowerPane.folder, root.string());
    EXPECT_EQ(window.itemTexts(IdLowerList), (Items{"..", "maps", "new", "other"}));

    window.setFocus(IdUpperList);
    mainWindow.onCommand(CmdRefresh);
    EXPECT_EQ(window.itemTexts(IdUpperList), (Items{"..", "sub", "a.w3x", "b.w3x", "c.w3x"}));
    EXPECT_EQ(window.selectedText(IdUpperList), "a.w3x");
    EXPECT_EQ(state.shownMap, (EntryPath{path("maps"), "a.w3x"}));

    // An entry gone since: the listing's own choice.
    std::filesystem::remove(root / "maps/a.w3x");
    mainWindow.onListKeyDown(IdUpperList, KeyF5);
    EXPECT_EQ(window.selectedText(IdUpperList), "..");
}

TEST_F(MainWindowDispatch, SearchDialogSearchesTheUpperPaneFromItsSelection) {
    window.setFocus(IdLowerList);
    mainWindow.onListKeyDown(IdLowerList, KeyF3);
    ASSERT_EQ(window.searchDialogs.size(), 1u);
    EXPECT_EQ(window.searchDialogs[0].initialField, static_cast<int>(SearchField::Title));

    window.searchDialogs[0].onSearch(static_cast<int>(SearchField::Comment), "ABOUT", 7);
    EXPECT_EQ(window.selectedText(IdUpperList), "a.w3x");
    EXPECT_EQ(window.controlText(IdCommentBox), "about a");
    window.searchDialogs[0].onSearch(static_cast<int>(SearchField::Comment), "about", 7);
    EXPECT_EQ(window.selectedText(IdUpperList), "b.w3x");
    EXPECT_TRUE(window.messageBoxes.empty());

    window.searchDialogs[0].onSearch(static_cast<int>(SearchField::Comment), "nowhere", 7);
    ASSERT_EQ(window.messageBoxes.size(), 1u);
    EXPECT_EQ(window.messageBoxes[0].owner, 7);
    EXPECT_EQ(window.messageBoxes[0].text, "Carte non trouvée !");
    EXPECT_EQ(window.selectedText(IdUpperList), "b.w3x");

    // The next dialog opens on the field of the last search.
    mainWindow.onCommand(CmdSearch);
    ASSERT_EQ(window.searchDialogs.size(), 2u);
    EXPECT_EQ(window.searchDialogs[1].initialField, static_cast<int>(SearchField::Comment));
}

TEST_F(MainWindowDispatch, RealMapShowsItsSummary) {
    const std::vector<std::filesystem::path> maps = sharedMapFiles();
    if (maps.empty()) {
        GTEST_SKIP() << "no shared maps";
    }
    std::filesystem::create_symlink(maps.front(), root / "maps/real.w3x");
    mainWindow.onListKeyDown(IdUpperList, KeyF5);
    click(IdUpperList, "real.w3x");
    EXPECT_NE(window.controlText(IdMapName), "Nom : ?");
    EXPECT_TRUE(window.controlText(IdMapName).starts_with("Nom : "));
}

TEST_F(MainWindowDispatch, AFolderMapShowsAsAMapAboveAndOpensAsAFolder) {
    makeFile("maps/Hero.w3x/war3map.w3i", [] {
        const std::vector<uint8_t> w3i =
            buildW3i(25, {"Hero Arena", "Ana", "A map", "1-2", "Loading", "Title", "Subtitle"});
        return std::string(w3i.begin(), w3i.end());
    }());
    makeFile("maps/Hero.w3x/war3map.j", "script");
    makeFile("maps/NoInfo.w3x/war3map.j", "script");
    storeComment("maps", "Hero.w3x", "about the hero");
    mainWindow.onListKeyDown(IdUpperList, KeyF5);
    const auto imageOf = [this](int listView, const std::string& name) {
        const std::vector<std::string>& texts = window.itemTexts(listView);
        const auto found = std::find(texts.begin(), texts.end(), name);
        return found == texts.end() ? -1 : window.list(listView).images[found - texts.begin()];
    };
    EXPECT_EQ(imageOf(IdUpperList, "Hero.w3x"), ImageFile);
    EXPECT_EQ(imageOf(IdUpperList, "NoInfo.w3x"), ImageFolder);
    click(IdLowerList, 0);
    mainWindow.onListKeyDown(IdLowerList, KeyF5);
    EXPECT_EQ(imageOf(IdLowerList, "Hero.w3x"), ImageFolder);

    click(IdUpperList, "Hero.w3x");
    EXPECT_EQ(window.controlText(IdMapName), "Nom : Hero Arena");
    EXPECT_EQ(window.controlText(IdCommentBox), "about the hero");

    // Opened, it lists its files; Backspace comes back to it, shown as a map again.
    mainWindow.onDoubleClick(IdUpperList);
    EXPECT_EQ(window.itemTexts(IdUpperList), (Items{"..", "war3map.j", "war3map.w3i"}));
    mainWindow.onListKeyDown(IdUpperList, KeyBackspace);
    EXPECT_EQ(window.selectedText(IdUpperList), "Hero.w3x");
    EXPECT_EQ(window.controlText(IdMapName), "Nom : Hero Arena");

    // The search finds it as a map.
    mainWindow.onListKeyDown(IdUpperList, KeyF3);
    click(IdUpperList, "..");
    window.searchDialogs.back().onSearch(static_cast<int>(SearchField::Title), "hero", 1);
    EXPECT_EQ(window.selectedText(IdUpperList), "Hero.w3x");
}

TEST_F(MainWindowDispatch, AFifoNamedLikeAMapIsNoMapAndAnswersAtOnce) {
    const std::filesystem::path fifo = root / "maps/pipe.w3x";
    ASSERT_TRUE(makeFifo(fifo));
    mainWindow.onListKeyDown(IdUpperList, KeyF5);
    mainWindow.onListKeyDown(IdUpperList, KeyF3);
    EXPECT_TRUE(returnsWithoutWaitingOn(fifo, [this] {
        click(IdUpperList, "pipe.w3x");
        window.searchDialogs[0].onSearch(static_cast<int>(SearchField::Title), "anything", 1);
    }));
    EXPECT_EQ(window.controlText(IdMapName), "Nom : ?");
    EXPECT_EQ(window.controlText(IdLoadingText), "?");
    EXPECT_TRUE(std::all_of(window.minimapPixels.begin(), window.minimapPixels.end(),
                            [](uint8_t byte) { return byte == 0; }));
    ASSERT_EQ(window.messageBoxes.size(), 1u);
    EXPECT_EQ(window.messageBoxes[0].text, "Carte non trouvée !");
}

} // namespace
} // namespace tolvane::test
