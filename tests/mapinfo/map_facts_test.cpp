/*
 * Checks the player count read from the header in front of a map's archive, and the facts gathered
 * from a whole map file. The tests write their files into a temporary folder, then read them back
 * through readMaxPlayers, by path or by open archive, or through readMapFacts, which joins that
 * count with values from the info member and the presence of a custom preview. In the failing
 * cases here the result is empty or false.
 */
#include "mapinfo/map_facts.h"
#include "tests/mapinfo/map_fixture.h"
#include "tests/support/file_contents.h"
#include "tests/support/map_members.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

TEST(MapHeader, MaxPlayersFollowTheNameAndFlags) {
    test::TempDir folder;
    const auto write = [&folder](const std::string& name, const std::vector<uint8_t>& bytes) {
        return test::writeArchiveFile(folder.path(), name, bytes).string();
    };
    // Only the first 8 bytes survive the fill, so the name starts as usual but no zero byte ends
    // it.
    std::vector<uint8_t> noTerminator = test::buildMapHeader("x", 0, 4);
    std::fill(noTerminator.begin() + 8, noTerminator.end(), uint8_t{'n'});
    std::vector<uint8_t> wrongMagic = test::buildMapHeader("Duel", 0x9C14, 2);
    wrongMagic[3] = 'X';
    std::vector<uint8_t> cutInTheCount = test::buildMapHeader("Duel", 0x9C14, 2);
    // 8 bytes stand before the name, "Duel" takes 5 with its terminator and the flags take 4, so
    // the file stops 2 bytes into the count.
    cutInTheCount.resize(8 + 5 + 4 + 2);
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        std::optional<uint32_t> expected;
    };
    for (const Case& c : {
             Case{"melee", test::buildMapHeader("Beute-Bay", 0x9C14, 2), 2u},
             Case{"coloured name", test::buildMapHeader("|cffffcc00CTF|r", 0xDC72, 10), 10u},
             Case{"empty name", test::buildMapHeader("", 0, 12), 12u},
             Case{"name filling the header", test::buildMapHeader(std::string(495, 'a'), 0, 3), 3u},
             Case{"no terminator in 512 bytes", noTerminator, std::nullopt},
             Case{"no header", wrongMagic, std::nullopt},
             Case{"file ends in the count", cutInTheCount, std::nullopt},
             Case{"empty file", {}, std::nullopt},
         }) {
        // The case name is also the file name, so it must be a valid one and differ between cases.
        EXPECT_EQ(readMaxPlayers(write(c.name, c.file).c_str()), c.expected) << c.name;
    }
    EXPECT_FALSE(readMaxPlayers((folder.path() / "absent.w3x").c_str()));
    EXPECT_FALSE(readMaxPlayers(folder.path().c_str())) << "a folder";
}

// The header comes through the archive's own descriptor: a map replaced under its path after
// the open still gives the opened file's count, as its members do, and a non-archive file the
// header alone.
TEST(MapHeader, MaxPlayersComeFromTheFileTheArchiveWasOpenedFrom) {
    test::TempDir folder;
    test::MapContents map = test::sampleMap("Opened");
    map.mapHeader = test::buildMapHeader("Opened", 0, 6);
    const std::filesystem::path path = test::writeMap(folder.path(), "m.w3x", map);
    map.mapHeader = test::buildMapHeader("Replaced", 0, 9);
    const std::filesystem::path replacement = test::writeMap(folder.path(), "r.w3x", map);

    const OpenedArchive archive(path.c_str());
    ASSERT_TRUE(archive);
    // Must come after the open: the rename gives the path to the new file, while the open
    // descriptor keeps the old one, hence 6 from the archive and 9 from the path.
    std::filesystem::rename(replacement, path);
    EXPECT_EQ(readMaxPlayers(*archive), 6u);
    EXPECT_EQ(readMaxPlayers(path.c_str()), 9u);

    const std::string headerOnly =
        test::writeArchiveFile(folder.path(), "h.w3x", test::buildMapHeader("H", 0, 4)).string();
    EXPECT_EQ(readMapFacts(headerOnly.c_str()).maxPlayers, 4u);
}

TEST(MapFacts, ReadOnTheirOwn) {
    test::TempDir folder;
    test::MapContents map = test::sampleMap("Facts");
    map.info = test::buildW3i(31, {"a", "b", "c", "d", "e", "f", "g"}, "", {'X', 96, 64});
    map.mapHeader = test::buildMapHeader("Facts", 0, 6);
    map.customPreview = std::vector<uint8_t>{1, 2, 3}; // present, even if no picture
    const MapFacts facts = readMapFacts(test::writeMap(folder.path(), "f.w3x", map).c_str());
    EXPECT_EQ(facts.info.formatVersion, 31u);
    EXPECT_EQ(facts.info.tileset, 'X');
    EXPECT_EQ(facts.info.playableWidth, 96u);
    EXPECT_EQ(facts.info.playableHeight, 64u);
    EXPECT_EQ(facts.maxPlayers, 6u);
    EXPECT_TRUE(facts.customPreview);

    const MapFacts none = readMapFacts((folder.path() / "absent.w3x").c_str());
    EXPECT_FALSE(none.info.formatVersion);
    EXPECT_FALSE(none.maxPlayers);
    EXPECT_FALSE(none.customPreview);
}

} // namespace
} // namespace tolvane
