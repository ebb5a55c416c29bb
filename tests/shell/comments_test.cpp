#include "platform/error_reason.h"
#include "shell/comments.h"
#include "tests/shell/shell_fixture.h"

#include <cerrno>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tolvane::test {
namespace {

TEST(StoredComment, LineBreaksBecomeBarsAndTheTextIsCut) {
    const std::pair<std::string, std::string> cases[] = {
        {"one\r\ntwo", "one||two"},
        {"|||", "|||"},
        {"lone\rand\nlone", "lone\rand\nlone"}, // the settings file escapes these
        {std::string(1500, 'x'), std::string(1023, 'x')},
        // A cut never splits a character: the two bytes of the last one go together.
        {std::string(1022, 'x') + "\xc3\xa9", std::string(1022, 'x')},
        {"", ""},
    };
    for (const auto& [box, stored] : cases) {
        EXPECT_EQ(storedComment(box), stored) << box.substr(0, 20);
    }
}

class Comments : public ShellTest {
  protected:
    void SetUp() override {
        makeFile("maps/a.w3x");
        makeFile("maps/b.w3x");
        start("maps");
        click(IdUpperList, "a.w3x");
    }

    void typeAndSave(const std::string& text) {
        window.setControlText(IdCommentBox, text);
        window.setFocus(IdSaveCommentButton);
        mainWindow.onCommand(IdSaveCommentButton);
    }

    // Shows another map, then a.w3x again: the box then holds what was stored.
    std::string reloaded() {
        click(IdUpperList, "b.w3x");
        click(IdUpperList, "a.w3x");
        return window.controlText(IdCommentBox);
    }
};

TEST_F(Comments, SavedCommentComesBackWithItsLineBreaks) {
    typeAndSave("first line\r\nsecond line");
    EXPECT_EQ(storedComment("maps", "a.w3x"), "first line||second line");
    EXPECT_EQ(reloaded(), "first line\r\nsecond line");

    typeAndSave("|||");
    EXPECT_EQ(reloaded(), "\r\n|");

    typeAndSave(std::string(1500, 'c'));
    EXPECT_EQ(reloaded(), std::string(1023, 'c'));
}

TEST_F(Comments, LoneLineBreaksNeverReachTheFileRaw) {
    typeAndSave("pasted\rline\n[_Prefs_]\nPath=/elsewhere");
    EXPECT_EQ(settingsFile().find('\r'), std::string::npos);
    EXPECT_EQ(getProfileString("_Prefs_", "Path", "<none>", 1024, state.settingsPath), "<none>");
    EXPECT_EQ(reloaded(), "pasted\rline\n[_Prefs_]\nPath=/elsewhere");
}

TEST_F(Comments, ClearingTheBoxAndSavingRemovesTheKey) {
    typeAndSave("something");
    typeAndSave("");
    EXPECT_EQ(storedComment("maps", "a.w3x"), "<none>");
    EXPECT_EQ(settingsFile().find("a.w3x"), std::string::npos);
}

TEST_F(Comments, SaveStoresForTheUpperSelectionAndGivesTheUpperPaneTheFocus) {
    click(IdLowerList, 0);
    ASSERT_EQ(state.current, LowerPane);
    typeAndSave("from the lower pane");
    EXPECT_EQ(storedComment("maps", "a.w3x"), "from the lower pane");
    EXPECT_EQ(window.focusedControl, IdUpperList);
    EXPECT_EQ(state.current, UpperPane);
}

TEST_F(Comments, AnEditedCommentIsSavedBeforeTheSummaryChangesOrTheWindowCloses) {
    const std::vector<std::pair<std::string, std::function<void()>>> departures = {
        {"another map", [&] { click(IdUpperList, "b.w3x"); }},
        {"a folder", [&] { click(IdUpperList, ".."); }},
        {"the parent folder", [&] { mainWindow.onListKeyDown(IdUpperList, KeyBackspace); }},
        {"Escape", [&] { mainWindow.onCommand(IdCancel); }},
    };
    for (const auto& [departure, leave] : departures) {
        start("maps");
        click(IdUpperList, "a.w3x");
        mainWindow.onSetFocus(IdUpperList); // the fake's focus has not moved since the last run
        window.setControlText(IdCommentBox, "typed before " + departure + "\r\nand kept");
        leave();
        EXPECT_EQ(storedComment("maps", "a.w3x"), "typed before " + departure + "||and kept");
    }
    EXPECT_TRUE(window.mainWindowEnded);
}

TEST_F(Comments, OnlyAnEditedBoxIsWrittenOnLeavingAndAnEmptiedOneRemovesTheComment) {
    click(IdUpperList, "b.w3x");
    click(IdUpperList, "a.w3x");
    mainWindow.onCommand(IdCancel);
    // Only where the window was is kept.
    EXPECT_EQ(settingsFile().find("[" + path("maps") + "]"), std::string::npos) << settingsFile();

    typeAndSave("saved");
    window.setControlText(IdCommentBox, "");
    click(IdUpperList, "b.w3x");
    EXPECT_EQ(storedComment("maps", "a.w3x"), "<none>");
}

TEST_F(Comments, TheEditedCommentOfADeletedMapDoesNotComeBack) {
    window.setControlText(IdCommentBox, "typed, then the map deleted");
    window.messageBoxAnswers.push_back(MessageBoxAnswer::Yes);
    mainWindow.onListKeyDown(IdUpperList, KeyDelete);
    ASSERT_FALSE(exists("maps/a.w3x"));
    click(IdUpperList, "b.w3x");
    EXPECT_EQ(storedComment("maps", "a.w3x"), "<none>");
}

TEST_F(Comments, NothingIsWrittenWithoutASelection) {
    window.list(IdUpperList).selected = -1;
    typeAndSave("orphan");
    EXPECT_EQ(settingsFile(), "");
    EXPECT_EQ(window.focusedControl, IdUpperList);
}

TEST_F(Comments, NamesTheFileSyntaxCannotCarryKeepTheirOwnComment) {
    for (const char* name : {"[_Prefs_]", "a=b.w3x", ";x.w3x", " edge.w3x "}) {
        makeFile(std::string("maps/") + name);
    }
    mainWindow.onListKeyDown(IdUpperList, KeyF5);
    for (const char* name : {"[_Prefs_]", "a=b.w3x", ";x.w3x", " edge.w3x "}) {
        click(IdUpperList, name);
        typeAndSave(std::string("for ") + name);
    }
    for (const char* name : {"[_Prefs_]", "a=b.w3x", ";x.w3x", " edge.w3x "}) {
        click(IdUpperList, name);
        EXPECT_EQ(window.controlText(IdCommentBox), std::string("for ") + name);
    }
    EXPECT_EQ(getProfileString("_Prefs_", "Path", "<none>", 1024, state.settingsPath), "<none>");
}

TEST_F(Comments, NamesThatDifferByCaseAloneHaveTheirOwnComments) {
    makeFile("maps/A.w3x");
    mainWindow.onListKeyDown(IdUpperList, KeyF5);
    click(IdUpperList, "A.w3x");
    typeAndSave("upper case");
    click(IdUpperList, "a.w3x");
    EXPECT_EQ(window.controlText(IdCommentBox), "");
    typeAndSave("lower case");
    click(IdUpperList, "A.w3x");
    EXPECT_EQ(window.controlText(IdCommentBox), "upper case");

    click(IdUpperList, "a.w3x");
    window.messageBoxAnswers.push_back(MessageBoxAnswer::Yes);
    mainWindow.onCommand(CmdDelete);
    EXPECT_FALSE(exists("maps/a.w3x"));
    EXPECT_EQ(storedComment("maps", "A.w3x"), "upper case");
}

TEST_F(Comments, ASettingsFileThatIsASymbolicLinkStaysOne) {
    makeFile("kept/real.ini", "");
    std::filesystem::remove(state.settingsPath);
    std::filesystem::create_symlink("kept/real.ini", state.settingsPath);
    typeAndSave("through the link");
    EXPECT_TRUE(std::filesystem::is_symlink(state.settingsPath));
    EXPECT_EQ(storedComment("maps", "a.w3x"), "through the link");
    EXPECT_NE(readFile(root / "kept/real.ini").find("through the link"), std::string::npos);
}

TEST_F(Comments, ASaveThatFailsSaysWhy) {
    state.settingsPath = path("maps"); // a folder cannot take the settings
    typeAndSave("lost");
    ASSERT_EQ(window.messageBoxes.size(), 1u);
    EXPECT_EQ(window.messageBoxes[0].caption, "Commentaire");
    EXPECT_EQ(window.messageBoxes[0].text, "Le commentaire de « a.w3x » n'a pas pu être "
                                           "enregistré dans « " +
                                               path("maps") + " ».\n\n" + errorReason(EISDIR));
}

} // namespace
} // namespace tolvane::test
