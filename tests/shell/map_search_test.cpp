#include "platform/profile.h"
#include "shell/map_search.h"
#include "tests/mapinfo/map_fixture.h"
#include "tests/support/current_directory_guard.h"
#include "tests/support/fake_window_system.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

// An upper pane over a folder of maps, listed in the pane's order:
//   0 ".."            folder
//   1 "Bay folder"    folder (its name holds the search text, never selected)
//   2 "a.w3x"         "Alpha Bay", by "Ann"
//   3 "b.w3x"         "|cffff0000Red|r Dragon", by "Bob"
//   4 "c.w3x"         "Coral BAY", by "Cid", no trigger strings: its author is "TRIGSTR_002"
//   5 "notes.txt"     no map, commented "old||bay notes"
//   6 "z.w3x"         "Zeta", commented "Line one||Line two"
class Search : public testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directory(folder.path() / "Bay folder");
        test::writeMap(folder.path(), "a.w3x", test::sampleMap("Alpha Bay", "Ann"));
        test::writeMap(folder.path(), "b.w3x", test::sampleMap("|cffff0000Red|r Dragon", "Bob"));
        test::MapContents coral = test::sampleMap("Coral BAY", "Cid");
        coral.triggerStrings.reset();
        coral.info = test::buildW3i(25, {"Coral BAY", "TRIGSTR_002", "", "", "", "", ""});
        test::writeMap(folder.path(), "c.w3x", coral);
        test::writeArchiveFile(folder.path(), "notes.txt", test::Bytes(600, 'x'));
        test::writeMap(folder.path(), "z.w3x", test::sampleMap("Zeta", "Zed"));
        writeProfileString(folder.path().string(), "notes.txt", "old||bay notes", settings());
        writeProfileString(folder.path().string(), "z.w3x", "Line one||Line two", settings());

        entries = {{"..", true},     {"Bay folder", true}, {"a.w3x", false}, {"b.w3x", false},
                   {"c.w3x", false}, {"notes.txt", false}, {"z.w3x", false}};
        for (size_t i = 0; i < entries.size(); ++i) {
            window.listInsertItem(IdUpperList, static_cast<int>(i), entries[i].name,
                                  entries[i].isFolder ? ImageFolder : ImageFile);
        }
        std::filesystem::current_path(elsewhere.path());
    }

    std::string settings() const { return (folder.path() / "Tolvane.ini").string(); }

    SearchContext context() {
        return {window, entries, folder.path().string(), settings(),
                [this](int index) { window.listSelectItem(IdUpperList, index); }};
    }

    // Presses OK with the selection at selected (-1: none); the index selected afterwards.
    int press(SearchField field, const std::string& text, int selected) {
        window.listSelectItem(IdUpperList, selected);
        searchFromSelection(context(), field, text, DialogToken);
        return window.listSelectedItem(IdUpperList);
    }

    static constexpr WindowToken DialogToken = 7;
    test::CurrentDirectoryGuard directoryGuard;
    test::TempDir folder;
    test::TempDir elsewhere; // current during the searches: maps are found by their full path
    test::FakeWindowSystem window;
    std::vector<FolderEntry> entries;
};

TEST_F(Search, WalksTheMatchesFromTheSelectionAndWrapsAround) {
    EXPECT_EQ(press(SearchField::Title, "bay", -1), 2);
    EXPECT_EQ(press(SearchField::Title, "bay", 2), 4);
    EXPECT_EQ(press(SearchField::Title, "bay", 4), 2); // from the end, again from the top
    EXPECT_EQ(press(SearchField::Title, "bay", 6), 2);
    EXPECT_TRUE(window.messageBoxes.empty());
    EXPECT_FALSE(window.busyCursor);
}

TEST_F(Search, OnlyMatchSelectedIsSelectedAgain) {
    EXPECT_EQ(press(SearchField::Title, "DRAGON", 3), 3);
    EXPECT_TRUE(window.messageBoxes.empty());
}

TEST_F(Search, NoMatchShowsTheMessageAndKeepsTheSelection) {
    EXPECT_EQ(press(SearchField::Title, "folder", 2), 2);
    ASSERT_EQ(window.messageBoxes.size(), 1u);
    const auto& box = window.messageBoxes[0];
    EXPECT_EQ(box.owner, DialogToken);
    EXPECT_EQ(box.text, "Carte non trouvée !");
    EXPECT_EQ(box.caption, "Recherche");
    EXPECT_EQ(box.kind, MessageBoxKind::OkWarning);
}

// Each row presses OK with c.w3x (4) selected, so the walk starts at notes.txt (5).
struct FieldCase {
    const char* name;
    SearchField field;
    const char* text;
    int found; // -1: none
};

TEST_F(Search, TestsEachFieldAsStoredAndUpperCased) {
    for (const FieldCase& c : {
             FieldCase{"author", SearchField::Author, "bob", 3},
             FieldCase{"reference unresolved", SearchField::Author, "trigstr_002", 4},
             FieldCase{"description", SearchField::Description, "for tests", 6},
             FieldCase{"players", SearchField::Players, "1-2", 6},
             FieldCase{"colour code spanned", SearchField::Title, "Red Dragon", -1},
             FieldCase{"colour code kept", SearchField::Title, "|CFFFF0000RED|R", 3},
             FieldCase{"accents are not folded", SearchField::Title, "alpha b\xC3\xA4y", -1},
             FieldCase{"comment of a non-map", SearchField::Comment, "BAY NOTES", 5},
             FieldCase{"comment line break", SearchField::Comment, "one||line", 6},
             FieldCase{"comment text only", SearchField::Comment, "alpha", -1},
             // The empty text takes the next file that opens with texts, or the next file.
             FieldCase{"empty map text skips a non-map", SearchField::Title, "", 6},
             FieldCase{"empty comment", SearchField::Comment, "", 5},
         }) {
        window.messageBoxes.clear();
        const int found = press(c.field, c.text, 4);
        EXPECT_EQ(found, c.found == -1 ? 4 : c.found) << c.name;
        EXPECT_EQ(window.messageBoxes.size(), c.found == -1 ? 1u : 0u) << c.name;
        EXPECT_EQ(lastSearchField, c.field) << c.name;
    }
}

TEST_F(Search, FindMapFromPastTheLastEntryFindsNothing) {
    EXPECT_FALSE(findMapFrom(context(), entries.size(), "", SearchField::Title));
    EXPECT_FALSE(findMapFrom(context(), 100, "", SearchField::Title));
}

} // namespace
} // namespace tolvane
