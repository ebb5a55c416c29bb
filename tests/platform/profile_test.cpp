#include "platform/profile.h"
#include "tests/support/fifo.h"
#include "tests/support/file_contents.h"
#include "tests/support/test_paths.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace tolvane {
namespace {

namespace fs = std::filesystem;

using test::readFile;
using test::writeFile;

class Profile : public testing::Test {
  protected:
    // The default is a text that no test stores, so a missing key can be told from an empty value.
    std::string get(std::string_view section, std::string_view key, size_t capacity = 1024) {
        return getProfileString(section, key, "<default>", capacity, path);
    }

    test::TempDir folder;
    std::string path = (folder.path() / "Tolvane.ini").string();
};

TEST_F(Profile, MissingFileSectionOrKeyGiveTheDefault) {
    EXPECT_EQ(get("_Prefs_", "Path"), "<default>");
    ASSERT_TRUE(writeProfileString("_Prefs_", "Path", "/maps", path));
    EXPECT_EQ(get("Other", "Path"), "<default>");
    EXPECT_EQ(get("_Prefs_", "Other"), "<default>");
    EXPECT_EQ(get("_Prefs_", "Path"), "/maps");
}

TEST_F(Profile, NamesMatchWithoutRegardToAsciiCase) {
    ASSERT_TRUE(writeProfileString("/Maps/Melee", "Map.w3x", "first", path));
    EXPECT_EQ(get("/maps/MELEE", "MAP.W3X"), "first");
    // Writing under another spelling replaces the same key.
    ASSERT_TRUE(writeProfileString("/MAPS/melee", "map.W3X", "second", path));
    EXPECT_EQ(get("/Maps/Melee", "Map.w3x"), "second");
    // Only ASCII letters fold.
    ASSERT_TRUE(writeProfileString("s", "\xc3\xa9", "lower", path));
    EXPECT_EQ(get("s", "\xc3\x89"), "<default>");
}

// The capacity counts a terminating zero, so 1024 gives 1023 characters and 4 gives "abc".
// Capacity 0 must give an empty text like capacity 1, and not wrap when one is subtracted. The
// default is cut in the same way.
TEST_F(Profile, ValueAndDefaultAreCutToCapacityMinusOne) {
    ASSERT_TRUE(writeProfileString("s", "k", std::string(1500, 'x'), path));
    EXPECT_EQ(get("s", "k", 1024), std::string(1023, 'x'));
    EXPECT_EQ(get("s", "k", 1), "");
    EXPECT_EQ(get("s", "k", 0), "");
    EXPECT_EQ(getProfileString("s", "none", "abcdef", 4, path), "abc");
}

TEST_F(Profile, WritingReplacesAndNullRemovesOnlyThatKey) {
    ASSERT_TRUE(writeProfileString("A", "one", "1", path));
    ASSERT_TRUE(writeProfileString("B", "one", "b1", path));
    ASSERT_TRUE(writeProfileString("A", "two", "2", path));
    ASSERT_TRUE(writeProfileString("A", "one", "uno", path));
    // The key "two" was written after section B existed and still joined section A, and the new
    // value of "one" kept its old place.
    EXPECT_EQ(readFile(path), "[A]\none=uno\ntwo=2\n[B]\none=b1\n");

    ASSERT_TRUE(writeProfileString("A", "one", std::nullopt, path));
    EXPECT_EQ(get("A", "one"), "<default>");
    EXPECT_EQ(get("A", "two"), "2");
    EXPECT_EQ(get("B", "one"), "b1");
    // Removing a key that is not there leaves the file alone.
    ASSERT_TRUE(writeProfileString("C", "x", std::nullopt, path));
    EXPECT_EQ(readFile(path), "[A]\ntwo=2\n[B]\none=b1\n");
}

// Blanks around section names, keys and values are dropped when read, and a section that appears
// twice is read as one: Later is found under the second header. An added line takes the CR LF
// ending of the file.
TEST_F(Profile, ReadsHandWrittenFiles) {
    writeFile(path, "; remark\r\n[ _Prefs_ ]\r\n  Path = /home/me/maps  \r\nnoequals\r\n"
                    "[Other]\r\nPath=x\r\n[_prefs_]\r\nLater=y\r\n");
    EXPECT_EQ(get("_Prefs_", "Path"), "/home/me/maps");
    EXPECT_EQ(get("_Prefs_", "Later"), "y");
    ASSERT_TRUE(writeProfileString("_Prefs_", "New", "z", path));
    // The key joins the end of the first matching section; every other line stays as it was.
    EXPECT_EQ(readFile(path), "; remark\r\n[ _Prefs_ ]\r\n  Path = /home/me/maps  \r\nnoequals\r\n"
                              "New=z\r\n[Other]\r\nPath=x\r\n[_prefs_]\r\nLater=y\r\n");
}

TEST_F(Profile, WriteFailureLeavesTheFileAsItWas) {
    ASSERT_TRUE(writeProfileString("A", "k", "v", path));
    EXPECT_FALSE(writeProfileString("A", "k", "v", (folder.path() / "missing/x.ini").string()));
    // A path that is a folder cannot be read, so it is not replaced.
    fs::create_directory(folder.path() / "dir.ini");
    EXPECT_FALSE(writeProfileString("A", "k", "v", (folder.path() / "dir.ini").string()));
    if (::geteuid() != 0) {
        // The file itself stays writable; only creating entries in the folder is forbidden. The
        // write must then fail instead of falling back to overwriting the file in place.
        fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(writeProfileString("A", "k", "changed", path));
        // Restored so that the folder can be cleaned up afterwards.
        fs::permissions(folder.path(), fs::perms::owner_all);
    }
    EXPECT_EQ(readFile(path), "[A]\nk=v\n");
    // No temporary file is left behind.
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.path())) {
        ++files;
    }
    // The two entries are the settings file and the folder dir.ini made above.
    EXPECT_EQ(files, 2u);
}

// Names and values that the file's syntax cannot carry as they are, written between ordinary
// entries: each must read back exactly, leave every other entry as it was, and never put a
// line break into the file.
struct HostileEntry {
    // Describes the case in failure messages and, with its blanks replaced, names the test.
    const char* what;
    std::string section;
    std::string key;
    std::string value;

    // GoogleTest finds this friend by argument-dependent lookup and prints the description instead
    // of the object's bytes.
    friend void PrintTo(const HostileEntry& entry, std::ostream* out) { *out << entry.what; }
};

// The parameter comes through WithParamInterface because Profile is already a test; TestWithParam
// would bring in testing::Test a second time.
class ProfileSafeForms : public Profile, public testing::WithParamInterface<HostileEntry> {};

// Ordinary entries stand before the hostile one and another is written after it. That last write
// has to parse and rewrite a file that already holds the hostile line, so any damage would show in
// the neighbours.
TEST_P(ProfileSafeForms, ReadBackExactlyAndTouchNothingElse) {
    const HostileEntry& entry = GetParam();
    ASSERT_TRUE(writeProfileString("_Prefs_", "Path", "/home/me/maps", path));
    ASSERT_TRUE(writeProfileString("/home/me/maps", "a.w3x", "kept", path));
    const std::string before = readFile(path);

    ASSERT_TRUE(writeProfileString(entry.section, entry.key, entry.value, path));
    ASSERT_TRUE(writeProfileString("/home/me/maps", "z.w3x", "last", path));

    EXPECT_EQ(get(entry.section, entry.key), entry.value);
    EXPECT_EQ(get("_Prefs_", "Path"), "/home/me/maps");
    EXPECT_EQ(get("/home/me/maps", "a.w3x"), "kept");
    EXPECT_EQ(get("/home/me/maps", "z.w3x"), "last");
    // These two names occur only inside the hostile texts; they could be found only if a line
    // break had reached the file and turned part of a name or value into a line of its own.
    EXPECT_EQ(get("/evil", "x"), "<default>");
    EXPECT_EQ(get("_Prefs_", "Injected"), "<default>");
    const std::string after = readFile(path);
    EXPECT_EQ(after.find('\r'), std::string::npos);
    // Exactly one new line per new key, plus the new section's header when there is one.
    const auto lines = [](const std::string& text) {
        return std::count(text.begin(), text.end(), '\n');
    };
    // The earlier writes leave four lines. A hostile key in a known section brings that to six,
    // with z.w3x as the second new line; a new section makes it seven. The section with a leading
    // blank counts as new, since it must stay distinct from the one without.
    const bool newSection = entry.section != "_Prefs_" && entry.section != "/home/me/maps";
    EXPECT_EQ(lines(after), lines(before) + 2 + (newSection ? 1 : 0)) << after;

    // Removing the entry takes its line away again.
    ASSERT_TRUE(writeProfileString(entry.section, entry.key, std::nullopt, path));
    EXPECT_EQ(get(entry.section, entry.key), "<default>");
    EXPECT_EQ(get("/home/me/maps", "a.w3x"), "kept");
}

INSTANTIATE_TEST_SUITE_P(
    Injection, ProfileSafeForms,
    testing::Values(
        HostileEntry{"key with line breaks", "/home/me/maps",
                     "x\n[_Prefs_]\nPath=/evil\r\nInjected=1", "v"},
        HostileEntry{"key with an equals sign", "/home/me/maps", "Path=/evil", "v"},
        HostileEntry{"key that looks like a section", "/home/me/maps", "[_Prefs_]", "v"},
        HostileEntry{"key that looks like a remark", "/home/me/maps", ";a.w3x", "v"},
        HostileEntry{"key with edge blanks", "/home/me/maps", "  a.w3x ", "v"},
        HostileEntry{"key that starts with the escape mark", "/home/me/maps", "%%41", "v"},
        HostileEntry{"section with a bracket", "/maps]\nInjected=1", "a.w3x", "v"},
        HostileEntry{"section with line break", "/x\r\n[/evil]\nx=1", "k", "v"},
        HostileEntry{"section with edge blank", " /home/me/maps", "a.w3x", "other"},
        HostileEntry{"value with line breaks", "/home/me/maps", "b.w3x",
                     "one\n[_Prefs_]\nPath=/evil\rInjected=1"},
        HostileEntry{"value with edge blanks and the mark", "_Prefs_", "b", "%%  padded \t"},
        HostileEntry{"value with a zero byte", "/home/me/maps", "b.w3x", std::string("a\0b", 3)},
        HostileEntry{"UTF-8 key", "/home/me/Cartes \xc3\xa9t\xc3\xa9", "Carte \xc3\xa9.w3x",
                     "Tr\xc3\xa8s bien"}),
    [](const testing::TestParamInfo<HostileEntry>& paramInfo) {
        std::string name;
        for (const char c : std::string(paramInfo.param.what)) {
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

// A single percent sign is no escape mark, so %41.w3x is stored as it is and does not also answer
// to A.w3x. An equals sign in a value needs no escape, because the first one on the line ends the
// key.
TEST_F(Profile, OrdinaryNamesAreStoredAsTheyAre) {
    ASSERT_TRUE(writeProfileString("/home/me/My Maps (old)", "(4)Lost Temple #2.w3m",
                                   "a % b || c = d", path));
    ASSERT_TRUE(writeProfileString("/home/me/maps", "%41.w3x", "x", path));
    EXPECT_EQ(readFile(path), "[/home/me/My Maps (old)]\n(4)Lost Temple #2.w3m=a % b || c = d\n"
                              "[/home/me/maps]\n%41.w3x=x\n");
    EXPECT_EQ(get("/home/me/maps", "%41.w3x"), "x");
    EXPECT_EQ(get("/home/me/maps", "A.w3x"), "<default>");
}

// With exact matching, two names that differ only in case are separate keys, and removing one
// keeps the other. The section name is matched byte for byte as well.
TEST_F(Profile, FileNamesCanBeMatchedByteForByte) {
    ASSERT_TRUE(writeProfileString("/maps", "Map.w3x", "upper", path, NameMatch::Exact));
    ASSERT_TRUE(writeProfileString("/maps", "map.w3x", "lower", path, NameMatch::Exact));
    EXPECT_EQ(getProfileString("/maps", "Map.w3x", "", 1024, path, NameMatch::Exact), "upper");
    EXPECT_EQ(getProfileString("/maps", "map.w3x", "", 1024, path, NameMatch::Exact), "lower");
    EXPECT_EQ(getProfileString("/MAPS", "map.w3x", "<none>", 1024, path, NameMatch::Exact),
              "<none>");
    ASSERT_TRUE(writeProfileString("/maps", "map.w3x", std::nullopt, path, NameMatch::Exact));
    EXPECT_EQ(getProfileString("/maps", "Map.w3x", "", 1024, path, NameMatch::Exact), "upper");
}

TEST_F(Profile, AHandWrittenValueIsCutOnACharacterBoundary) {
    // "é" is two bytes, "€" three: a cut in their middle takes the whole character.
    const std::string e = "\xc3\xa9";
    const std::string euro = "\xe2\x82\xac";
    // Each text is one byte too long. Capacity 1024 leaves 1023 bytes: after 1022 x's that is half
    // of the two-byte character, and after 1021 x's two thirds of the three-byte one, so both are
    // dropped whole. Path is 4096 bytes long, and 4095 would again split the last character. The
    // bytes in latin form no character, so one of the two stays.
    writeFile(path, "[s]\ncomment=" + std::string(1022, 'x') + e + "\nlonger=" +
                        std::string(1021, 'x') + euro + "\nPath=/" + std::string(4093, 'p') + e +
                        "\nlatin=" + std::string(1022, 'x') + "\xe9\xe9\n");
    EXPECT_EQ(get("s", "comment"), std::string(1022, 'x'));
    EXPECT_EQ(get("s", "longer"), std::string(1021, 'x'));
    EXPECT_EQ(get("s", "Path", 4096), "/" + std::string(4093, 'p'));
    // Bytes that are no UTF-8 are cut where they fall.
    EXPECT_EQ(get("s", "latin"), std::string(1022, 'x') + "\xe9");
}

// Putting a new file in place of the path itself would turn the link into a regular file, so the
// write has to replace the file that the link leads to, keeping its permissions.
TEST_F(Profile, ASymbolicLinkIsWrittenThroughAndStays) {
    fs::create_directory(folder.path() / "kept");
    const fs::path target = folder.path() / "kept" / "real.ini";
    writeFile(target, "[s]\nold=1\n");
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    // A relative target is resolved from the link's own folder, not from the current directory.
    fs::create_symlink("kept/real.ini", path);

    ASSERT_TRUE(writeProfileString("s", "new", "2", path));

    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(readFile(target), "[s]\nold=1\nnew=2\n");
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // The two entries are the link and the folder "kept".
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 2)
        << "no temporary file is left beside the link";

    // A link to a file not made yet makes it.
    fs::remove(path);
    // The link dangles until the write below creates its target, this time through an absolute
    // path.
    fs::create_symlink(folder.path() / "kept" / "later.ini", path);
    ASSERT_TRUE(writeProfileString("s", "k", "v", path));
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(readFile(folder.path() / "kept" / "later.ini"), "[s]\nk=v\n");
}

TEST_F(Profile, AFifoInPlaceOfTheFileIsRefusedWithoutWaiting) {
    ASSERT_TRUE(test::makeFifo(path));
    // Both results start at values that the checks below reject, so a call that never ran cannot
    // pass. A FIFO reads as if the key were missing, but writing fails instead of replacing it.
    bool written = true;
    std::string value;
    EXPECT_TRUE(test::returnsWithoutWaitingOn(path, [&] {
        value = getProfileString("s", "k", "<default>", 1024, path);
        written = writeProfileString("s", "k", "v", path);
    }));
    EXPECT_EQ(value, "<default>");
    EXPECT_FALSE(written);
}

} // namespace
} // namespace tolvane
