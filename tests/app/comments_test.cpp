#include "app/comments.h"
#include "tests/app/shell_fixture.h"

namespace tolvane::test {
namespace {

TEST(StoredComment, LineBreaksBecomeBarsAndTheTextIsCut) {
    // The stored form holds at most 1023 bytes. In the case with 1022 letters and a two-byte
    // character, the total is 1024: a plain cut would keep the first byte of the character, so the
    // result stops at 1022.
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
        // The label is cut to 20 bytes to keep the long inputs out of the failure message.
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
        // Puts the focus on the button, as a real click does, so that a test can see the save move
        // it back to the upper list.
        window.setFocus(IdSaveCommentButton);
        mainWindow.onCommand(IdSaveCommentButton);
    }

    // Shows another map, then a.w3x again: the box then holds what was stored.
    std::string reloaded() {
        // Going to the other map and back forces the box to be filled again; reading it straight
        // after a save would only return what was typed.
        click(IdUpperList, "b.w3x");
        click(IdUpperList, "a.w3x");
        return window.controlText(IdCommentBox);
    }
};

TEST_F(Comments, SavedCommentComesBackWithItsLineBreaks) {
    typeAndSave("first line\r\nsecond line");
    EXPECT_EQ(storedComment("maps", "a.w3x"), "first line||second line");
    EXPECT_EQ(reloaded(), "first line\r\nsecond line");

    // Bars typed by the user are stored unchanged, so they cannot be told from a line break: of
    // "|||", the first two come back as "\r\n" and the third stays.
    typeAndSave("|||");
    EXPECT_EQ(reloaded(), "\r\n|");

    typeAndSave(std::string(1500, 'c'));
    EXPECT_EQ(reloaded(), std::string(1023, 'c'));
}

TEST_F(Comments, LoneLineBreaksNeverReachTheFileRaw) {
    // Written raw, the line feeds would put "[_Prefs_]" and "Path=" on lines of their own, and the
    // comment would become a setting. The checks below look at the raw file, at the setting and at
    // the text coming back whole.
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
    // Makes the lower pane current while a.w3x stays selected in the upper one: the comment goes
    // with the upper selection, whichever pane is current.
    click(IdLowerList, 0);
    ASSERT_EQ(state.current, LowerPane);
    typeAndSave("from the lower pane");
    EXPECT_EQ(storedComment("maps", "a.w3x"), "from the lower pane");
    EXPECT_EQ(window.focusedControl, IdUpperList);
    EXPECT_EQ(state.current, UpperPane);
}

TEST_F(Comments, SelectingAnotherMapDiscardsAnUnsavedEdit) {
    typeAndSave("kept");
    window.setControlText(IdCommentBox, "lost");
    EXPECT_EQ(reloaded(), "kept");
}

TEST_F(Comments, NothingIsWrittenWithoutASelection) {
    // Set directly in the fake list, so the window gets no notice of a selection change and finds
    // out only when it saves. The focus still goes to the upper list although nothing is stored.
    window.list(IdUpperList).selected = -1;
    typeAndSave("orphan");
    EXPECT_EQ(settingsFile(), "");
    EXPECT_EQ(window.focusedControl, IdUpperList);
}

TEST_F(Comments, NamesTheFileSyntaxCannotCarryKeepTheirOwnComment) {
    // Taken literally in the settings file, these names would read as a section header, as a key
    // cut at "=", as a comment line, and as a key whose outer blanks are trimmed.
    for (const char* name : {"[_Prefs_]", "a=b.w3x", ";x.w3x", " edge.w3x "}) {
        makeFile(std::string("maps/") + name);
    }
    mainWindow.onListKeyDown(IdUpperList, KeyF5);
    for (const char* name : {"[_Prefs_]", "a=b.w3x", ";x.w3x", " edge.w3x "}) {
        click(IdUpperList, name);
        typeAndSave(std::string("for ") + name);
    }
    // Read back in a separate loop, once all are saved, so that two names falling on the same key
    // would show up as a wrong comment.
    for (const char* name : {"[_Prefs_]", "a=b.w3x", ";x.w3x", " edge.w3x "}) {
        click(IdUpperList, name);
        EXPECT_EQ(window.controlText(IdCommentBox), std::string("for ") + name);
    }
    EXPECT_EQ(getProfileString("_Prefs_", "Path", "<none>", 1024, state.settingsPath), "<none>");
}

} // namespace
} // namespace tolvane::test
