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

TEST_F(Search, CaseBeyondAsciiIsIgnoredOnlyWhenAsked) {
    test::writeMap(folder.path(), "e.w3x", test::sampleMap("ÉTOILE ЖAR", "Eve"));
    entries.push_back({"e.w3x", 0});
    window.listInsertItem(IdUpperList, 7, "e.w3x", ImageFile);
    const std::string lower = "étoile жar";
    EXPECT_EQ(press(SearchField::Title, lower, 0), 0); // ASCII case alone: not found
    SearchContext folding = context();
    folding.letters = LetterCase::Every;
    window.listSelectItem(IdUpperList, 0);
    searchFromSelection(folding, SearchField::Title, lower, DialogToken);
    EXPECT_EQ(window.listSelectedItem(IdUpperList), 7);
    // Comments fold too.
    writeProfileString(folder.path().string(), "b.w3x", "ÉPIQUE", settings());
    searchFromSelection(folding, SearchField::Comment, "épique", DialogToken);
    EXPECT_EQ(window.listSelectedItem(IdUpperList), 3);
    EXPECT_EQ(window.messageBoxes.size(), 1u); // the ASCII search's only
}

TEST(SearchBelow, WalksEachFolderThenItsSubfoldersFromTheSelectionAndWrapsAround) {
    test::CurrentDirectoryGuard directoryGuard;
    test::TempDir temp;
    const std::filesystem::path root = std::filesystem::canonical(temp.path());
    std::filesystem::create_directories(root / "b/deep");
    std::filesystem::create_directories(root / "a");
    test::writeMap(root, "top.w3x", test::sampleMap("Bay top"));
    test::writeMap(root / "a", "one.w3x", test::sampleMap("Bay one"));
    test::writeMap(root / "b/deep", "two.w3x", test::sampleMap("Bay two"));
    test::writeMap(root / "b", "other.w3x", test::sampleMap("Other"));
    // A link back up is walked once.
    std::filesystem::create_directory_symlink(root, root / "b/loop");

    const std::vector<FoundFile> files = filesBelow(root.string(), {});
    std::vector<std::string> walked;
    for (const FoundFile& file : files) {
        walked.push_back(file.folder.substr(root.string().size()) + "/" + file.name);
    }
    EXPECT_EQ(walked, (std::vector<std::string>{"/top.w3x", "/a/one.w3x", "/b/other.w3x",
                                                "/b/deep/two.w3x"}));

    test::FakeWindowSystem window;
    const std::vector<FolderEntry> entries = {
        {"..", true}, {"a", true}, {"b", true}, {"top.w3x", false}};
    for (size_t i = 0; i < entries.size(); ++i) {
        window.listInsertItem(IdUpperList, static_cast<int>(i), entries[i].name, 0);
    }
    std::vector<std::string> revealed;
    const auto reveal = [&](const FoundFile& map) { revealed.push_back(map.name); };
    const SearchContext context{window, entries, root.string(), "", {}};
    window.listSelectItem(IdUpperList, 3); // top.w3x: the walk goes on below
    searchBelowFolder(context, root.string(), {}, SearchField::Title, "bay", 1, reveal);
    window.listSelectItem(IdUpperList, 0); // nothing of the folder's: from its first file
    searchBelowFolder(context, root.string(), {}, SearchField::Title, "bay", 1, reveal);
    // From a subfolder's map, past the end, around to the top.
    const std::vector<FolderEntry> deep = {{"..", true}, {"two.w3x", false}};
    test::FakeWindowSystem deepWindow;
    deepWindow.listInsertItem(IdUpperList, 0, "..", 0);
    deepWindow.listInsertItem(IdUpperList, 1, "two.w3x", 0);
    deepWindow.listSelectItem(IdUpperList, 1);
    searchBelowFolder(SearchContext{deepWindow, deep, (root / "b/deep").string(), "", {}},
                      root.string(), {}, SearchField::Title, "bay", 1, reveal);
    EXPECT_EQ(revealed, (std::vector<std::string>{"one.w3x", "top.w3x", "top.w3x"}));
    searchBelowFolder(context, root.string(), {}, SearchField::Title, "nowhere", 1, reveal);
    ASSERT_EQ(window.messageBoxes.size(), 1u);
    EXPECT_EQ(window.messageBoxes[0].text, "Carte non trouvée !");
    EXPECT_FALSE(window.busyCursor);
}

} // namespace
} // namespace tolvane
