#include "mapinfo/map_facts.h"
#include "tests/mapinfo/map_fixture.h"
#include "tests/support/map_members.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

TEST(MapHeader, MaxPlayersFollowTheNameAndFlags) {
    test::TempDir folder;
    std::vector<uint8_t> noTerminator = test::buildMapHeader("x", 0, 4);
    std::fill(noTerminator.begin() + 8, noTerminator.end(), uint8_t{'n'});
    std::vector<uint8_t> wrongMagic = test::buildMapHeader("Duel", 0x9C14, 2);
    wrongMagic[3] = 'X';
    // The name's terminator at 504 leaves the count's last byte past the 512 bytes.
    std::vector<uint8_t> countPastTheHeader = test::buildMapHeader(std::string(495, 'a'), 0, 3);
    countPastTheHeader[503] = 'a';
    struct Case {
        const char* name;
        std::vector<uint8_t> header; // in front of the archive
        std::optional<uint32_t> expected;
    };
    for (const Case& c : {
             Case{"melee", test::buildMapHeader("Beute-Bay", 0x9C14, 2), 2u},
             Case{"coloured name", test::buildMapHeader("|cffffcc00CTF|r", 0xDC72, 10), 10u},
             Case{"empty name", test::buildMapHeader("", 0, 12), 12u},
             Case{"name filling the header", test::buildMapHeader(std::string(495, 'a'), 0, 3), 3u},
             Case{"no terminator in 512 bytes", noTerminator, std::nullopt},
             Case{"no header", wrongMagic, std::nullopt},
             Case{"count past the header's end", countPastTheHeader, std::nullopt},
             Case{"archive at the file's start", {}, std::nullopt},
         }) {
        test::MapContents map = test::sampleMap("Header");
        map.mapHeader = c.header;
        const OpenedArchive archive(
            test::writeMap(folder.path(), std::string(c.name) + ".w3x", map).c_str());
        ASSERT_TRUE(archive) << c.name;
        EXPECT_EQ(readMaxPlayers(*archive), c.expected) << c.name;
    }
}

// The header comes through the archive's own descriptor: a map replaced under its path after
// the open still gives the opened file's count, as its members do.
TEST(MapHeader, MaxPlayersComeFromTheFileTheArchiveWasOpenedFrom) {
    test::TempDir folder;
    test::MapContents map = test::sampleMap("Opened");
    map.mapHeader = test::buildMapHeader("Opened", 0, 6);
    const std::filesystem::path path = test::writeMap(folder.path(), "m.w3x", map);
    map.mapHeader = test::buildMapHeader("Replaced", 0, 9);
    const std::filesystem::path replacement = test::writeMap(folder.path(), "r.w3x", map);

    const OpenedArchive archive(path.c_str());
    ASSERT_TRUE(archive);
    std::filesystem::rename(replacement, path);
    EXPECT_EQ(readMaxPlayers(*archive), 6u);
    const OpenedArchive replaced(path.c_str());
    ASSERT_TRUE(replaced);
    EXPECT_EQ(readMaxPlayers(*replaced), 9u);
}

} // namespace
} // namespace tolvane
