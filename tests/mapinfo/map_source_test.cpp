#include "mapinfo/map_source.h"
#include "mapinfo/summary.h"
#include "tests/mapinfo/map_fixture.h"
#include "tests/support/folder_map.h"
#include "tests/support/test_paths.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvane {
namespace {

namespace fs = std::filesystem;

void writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Everything a summary holds but the header's maximum of players and the form, side by side.
void expectSameContent(const MapSummary& folder, const MinimapImage& folderImage,
                       const MapSummary& archive, const MinimapImage& archiveImage) {
    EXPECT_EQ(folder.shownTexts, archive.shownTexts);
    EXPECT_EQ(folder.texts, archive.texts);
    EXPECT_EQ(folder.facts.info.formatVersion, archive.facts.info.formatVersion);
    EXPECT_EQ(folder.facts.info.tileset, archive.facts.info.tileset);
    EXPECT_EQ(folder.facts.info.playableWidth, archive.facts.info.playableWidth);
    EXPECT_EQ(folder.facts.info.playableHeight, archive.facts.info.playableHeight);
    EXPECT_EQ(folder.facts.info.mapFlags, archive.facts.info.mapFlags);
    EXPECT_EQ(folder.facts.info.savedWith.has_value(), archive.facts.info.savedWith.has_value());
    EXPECT_EQ(folder.facts.customPreview, archive.facts.customPreview);
    ASSERT_EQ(folder.startLocations.size(), archive.startLocations.size());
    for (size_t i = 0; i < folder.startLocations.size(); ++i) {
        EXPECT_EQ(folder.startLocations[i].x, archive.startLocations[i].x);
        EXPECT_EQ(folder.startLocations[i].y, archive.startLocations[i].y);
        EXPECT_EQ(folder.startLocations[i].colour, archive.startLocations[i].colour);
        EXPECT_EQ(folder.startLocations[i].drawn, archive.startLocations[i].drawn);
    }
    ASSERT_EQ(folder.lobby.has_value(), archive.lobby.has_value());
    if (folder.lobby) {
        ASSERT_EQ(folder.lobby->playerSlots.size(), archive.lobby->playerSlots.size());
        for (size_t i = 0; i < folder.lobby->playerSlots.size(); ++i) {
            EXPECT_EQ(folder.lobby->playerSlots[i].name, archive.lobby->playerSlots[i].name);
            EXPECT_EQ(folder.lobby->playerSlots[i].player, archive.lobby->playerSlots[i].player);
        }
        ASSERT_EQ(folder.lobby->forces.size(), archive.lobby->forces.size());
        for (size_t i = 0; i < folder.lobby->forces.size(); ++i) {
            EXPECT_EQ(folder.lobby->forces[i].name, archive.lobby->forces[i].name);
            EXPECT_EQ(folder.lobby->forces[i].playerMask, archive.lobby->forces[i].playerMask);
        }
    }
    EXPECT_EQ(folder.minimap, archive.minimap);
    EXPECT_EQ(folder.custom, archive.custom);
    ASSERT_EQ(folder.customPreview.has_value(), archive.customPreview.has_value());
    if (folder.customPreview) {
        EXPECT_EQ(folder.customPreview->pixels, archive.customPreview->pixels);
    }
    EXPECT_TRUE(folderImage.pixels == archiveImage.pixels);
    ASSERT_EQ(folder.problems.size(), archive.problems.size());
    for (size_t i = 0; i < folder.problems.size(); ++i) {
        EXPECT_EQ(folder.problems[i].member, archive.problems[i].member);
        EXPECT_EQ(folder.problems[i].fault, archive.problems[i].fault);
    }
}

TEST(FolderMap, ReadsAsTheArchiveOfTheSameMembersDoesBarTheHeader) {
    test::TempDir folder;
    test::MapContents map = test::sampleMap("Hero Arena", "Ana");
    map.preview = test::buildBlp(test::encodeJpeg4(test::knownPicture(), 256, 256), 0, 572);
    map.icons = test::buildMmp({{2, 64, 64, {0x10, 0x20, 0x30, 0}}, {2, 200, 90, {9, 8, 7, 0}}});
    map.customPreview = test::buildTga(std::vector<uint8_t>(16 * 8 * 4, 0x7F), 16, 8);
    map.mapHeader = test::buildMapHeader("Hero Arena", 0, 6);
    const fs::path archivePath = test::writeMap(folder.path(), "Hero Arena.w3x", map);
    const fs::path folderPath = test::writeFolderMap(folder.path() / "src", "Hero Arena.w3x", map);

    auto archiveImage = std::make_unique<MinimapImage>();
    auto folderImage = std::make_unique<MinimapImage>();
    const MapSummary archive = readMapSummary(archivePath.c_str(), *archiveImage);
    const MapSummary inFolder = readMapSummary(folderPath.c_str(), *folderImage);
    ASSERT_TRUE(archive.opened);
    ASSERT_TRUE(inFolder.opened);
    EXPECT_EQ(archive.form, MapForm::Archive);
    EXPECT_EQ(inFolder.form, MapForm::Folder);
    EXPECT_EQ(archive.facts.maxPlayers, 6u);
    EXPECT_EQ(inFolder.facts.maxPlayers, std::nullopt);
    EXPECT_EQ(inFolder.texts[InfoMapName], "Hero Arena");
    EXPECT_EQ(inFolder.startLocations.size(), 2u);
    EXPECT_TRUE(inFolder.problems.empty());
    expectSameContent(inFolder, *folderImage, archive, *archiveImage);
}

TEST(FolderMap, IsAFolderWithAMapNameThatHoldsItsInfoMember) {
    test::TempDir root;
    const fs::path& at = root.path();
    writeText(at / "Arena.w3x/war3map.w3i", "x");
    writeText(at / "Lower.W3M/WAR3MAP.W3I", "x");
    writeText(at / "Plain/war3map.w3i", "x");
    writeText(at / "NoInfo.w3x/war3map.wts", "x");
    fs::create_directories(at / "InfoFolder.w3x/war3map.w3i");
    writeText(at / "File.w3x", "HM3W");
    writeText(at / "outside.w3i", "x");
    fs::create_directories(at / "Linked.w3x");
    fs::create_symlink(at / "outside.w3i", at / "Linked.w3x/war3map.w3i");
    fs::create_directory_symlink(at / "Arena.w3x", at / "Link to arena.w3x");
    struct Case {
        const char* path;
        bool folderMap;
    };
    for (const Case& c :
         {Case{"Arena.w3x", true}, Case{"Arena.w3x/", true}, Case{"Lower.W3M", true},
          Case{"Plain", false}, Case{"NoInfo.w3x", false}, Case{"InfoFolder.w3x", false},
          Case{"File.w3x", false}, Case{"Missing.w3x", false},
          // Its info member is there, a link: it is read as a problem.
          Case{"Linked.w3x", true}, Case{"Link to arena.w3x", true}}) {
        EXPECT_EQ(isFolderMap((at / c.path).string()), c.folderMap) << c.path;
        EXPECT_EQ(MapSource((at / c.path).c_str()).form() == MapForm::Folder, c.folderMap)
            << c.path;
    }
}

TEST(FolderMap, FindsMembersByTheArchivesRulesAndNeverOutsideTheFolder) {
    test::TempDir root;
    const fs::path map = root.path() / "Arena.w3x";
    writeText(map / "war3map.w3i", "info");
    writeText(map / "war3mapImported/Sub/Hero.blp", "hero");
    writeText(map / "caf\xE9.txt", "odd");
    writeText(map / "two/a.txt", "lower");
    writeText(root.path() / "secret.txt", "secret");
    fs::create_symlink(root.path() / "secret.txt", map / "link.txt");
    fs::create_directory_symlink(root.path(), map / "up");
    fs::create_symlink("war3map.w3i", map / "inner.txt");
    ASSERT_EQ(mkfifo((map / "fifo").c_str(), 0600), 0);
    {
        // Past the largest member the readers take, without a byte on the disk.
        std::ofstream(map / "huge.bin");
        fs::resize_file(map / "huge.bin", uint64_t{MaxMemberSize} + 1);
    }
    struct Case {
        const char* name;
        MemberState state;
        const char* content;
    };
    const MapSource source(map.c_str());
    ASSERT_EQ(source.form(), MapForm::Folder);
    for (const Case& c : {
             Case{"war3map.w3i", MemberState::Whole, "info"},
             Case{"WAR3MAP.W3I", MemberState::Whole, "info"},
             Case{"war3mapImported\\Sub\\Hero.blp", MemberState::Whole, "hero"},
             Case{"WAR3MAPIMPORTED/sub\\hero.BLP", MemberState::Whole, "hero"},
             Case{"CAF\xE9.TXT", MemberState::Whole, "odd"},
             Case{"caf\xC9.txt", MemberState::Absent, ""}, // only ASCII letters have a case
             Case{"TWO\\A.TXT", MemberState::Whole, "lower"},
             Case{"war3mapImported", MemberState::Absent, ""},
             Case{"nothere.txt", MemberState::Absent, ""},
             Case{"two\\nothere\\a.txt", MemberState::Absent, ""},
             Case{"war3map.w3i\\a", MemberState::Absent, ""},
             Case{"..\\secret.txt", MemberState::Refused, ""},
             Case{"two\\..\\..\\secret.txt", MemberState::Refused, ""},
             Case{"two\\.\\a.txt", MemberState::Refused, ""},
             Case{"\\war3map.w3i", MemberState::Refused, ""},
             Case{"/etc/passwd", MemberState::Refused, ""},
             Case{"link.txt", MemberState::Refused, ""},
             Case{"LINK.TXT", MemberState::Refused, ""},
             Case{"inner.txt", MemberState::Refused, ""},
             Case{"up\\secret.txt", MemberState::Refused, ""},
             Case{"fifo", MemberState::Refused, ""},
             Case{"huge.bin", MemberState::Damaged, ""},
         }) {
        MemberState state = MemberState::Whole;
        const std::optional<MemberBlock> block = readMember(source, c.name, 1, &state);
        EXPECT_EQ(state, c.state) << c.name;
        ASSERT_EQ(block.has_value(), c.state == MemberState::Whole) << c.name;
        if (block) {
            EXPECT_EQ(std::string(block->bytes.begin(), block->bytes.begin() + block->count),
                      c.content)
                << c.name;
            EXPECT_EQ(block->bytes.size(), block->count + 1u) << c.name;
        }
    }
}

TEST(FolderMap, DamagedMembersAreProblemsOfTheSummary) {
    test::TempDir root;
    test::MapContents contents = test::sampleMap("Damaged");
    contents.preview = std::vector<uint8_t>{1, 2, 3};
    const fs::path map = test::writeFolderMap(root.path(), "Damaged.w3x", contents);
    writeText(root.path() / "outside.tga", "not read");
    fs::create_symlink(root.path() / "outside.tga", map / "war3mapPreview.tga");
    fs::remove(map / "war3map.wts");
    fs::create_symlink("/etc/hostname", map / "war3map.wts");
    auto image = std::make_unique<MinimapImage>();
    const MapSummary summary = readMapSummary(map.c_str(), *image);
    ASSERT_TRUE(summary.opened);
    EXPECT_EQ(summary.texts[InfoMapName], "TRIGSTR_001");
    ASSERT_EQ(summary.problems.size(), 3u);
    EXPECT_EQ(summary.problems[0].member, "war3mapMap.blp");
    EXPECT_EQ(summary.problems[0].fault, MemberFault::Undecodable);
    EXPECT_EQ(summary.problems[1].member, "war3map.wts");
    EXPECT_EQ(summary.problems[1].fault, MemberFault::Unreadable);
    EXPECT_EQ(summary.problems[1].detail, OutsideFolderDetail);
    EXPECT_EQ(summary.problems[2].member, "war3mapPreview.tga");
    EXPECT_EQ(summary.problems[2].fault, MemberFault::Unreadable);
    EXPECT_EQ(summary.problems[2].detail, OutsideFolderDetail);
    EXPECT_EQ(summary.custom, PictureState::Unreadable);
    EXPECT_FALSE(summary.customPreview.has_value());

    // Without its info member the folder is a folder, and no map.
    fs::remove(map / "war3map.w3i");
    EXPECT_FALSE(readMapSummary(map.c_str(), *image).opened);
}

TEST(FolderMap, WalksItsMemberFilesInNameOrderWithoutLinks) {
    test::TempDir root;
    const fs::path map = root.path() / "Arena.w3x";
    writeText(map / "war3map.w3i", "info");
    writeText(map / "b/z.txt", "zz");
    writeText(map / "B.txt", "b");
    writeText(map / "a.txt", "");
    fs::create_symlink(root.path(), map / "c");
    ASSERT_EQ(mkfifo((map / "fifo").c_str(), 0600), 0);
    const MapSource source(map.c_str());
    std::vector<std::string> names;
    std::string bytes;
    const tl::expected<FolderWalk, std::string> walk =
        walkFolderMembers(source, [&](const FolderMemberFile& file) {
            names.push_back(file.name);
            char buffer[16];
            const ssize_t got = read(file.descriptor, buffer, sizeof buffer);
            bytes.append(buffer, got > 0 ? static_cast<size_t>(got) : 0);
        });
    ASSERT_TRUE(walk.has_value()) << walk.error();
    EXPECT_EQ(names, (std::vector<std::string>{"B.txt", "a.txt", "b\\z.txt", "war3map.w3i"}));
    EXPECT_EQ(bytes, "bzzinfo");
    EXPECT_EQ(walk->files, 4u);
    EXPECT_EQ(walk->bytes, 7u);
    EXPECT_EQ(walk->skipped, 2u);
    EXPECT_GT(walk->latestChangeNs, 0);
}

// A real map laid out as a folder by its own "(listfile)" reads as the archive does.
TEST(FolderMap, RealMapsUnpackedIntoFoldersReadAsTheirArchives) {
    const auto files = test::sharedMapFiles();
    if (files.empty()) {
        GTEST_SKIP() << "no real maps";
    }
    size_t compared = 0;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        test::TempDir root;
        const fs::path folder = root.path() / file.filename();
        const std::vector<std::string> names = test::unpackToFolderMap(file, folder);
        if (std::find(names.begin(), names.end(), "war3map.w3i") == names.end()) {
            continue; // no "(listfile)" that names it: nothing to lay out
        }
        auto archiveImage = std::make_unique<MinimapImage>();
        auto folderImage = std::make_unique<MinimapImage>();
        const MapSummary archive = readMapSummary(file.c_str(), *archiveImage);
        const MapSummary inFolder = readMapSummary(folder.c_str(), *folderImage);
        ASSERT_EQ(inFolder.form, MapForm::Folder);
        expectSameContent(inFolder, *folderImage, archive, *archiveImage);
        ++compared;
    }
    EXPECT_GE(compared, 4u);
}

} // namespace
} // namespace tolvane
