#include "tests/mapinfo/map_fixture.h"
#include "tests/support/archive_builder.h"
#include "tests/support/file_contents.h"
#include "tests/support/map_members.h"
#include "tests/support/test_paths.h"

#include <fcntl.h>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <png.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tolvane::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

struct CliRun {
    int exitCode = -1; // -1 when the tool did not exit normally
    std::string out;
    std::string err;
};

// Runs tolvane-cli with arguments in folder, as a user would from a shell there.
CliRun runCli(const fs::path& folder, const std::vector<std::string>& arguments) {
    TempDir capture;
    const fs::path outPath = capture.path() / "out";
    const fs::path errPath = capture.path() / "err";
    std::vector<char*> argv{const_cast<char*>(TOLVANE_CLI_PATH)};
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
            chdir(folder.c_str()) != 0) {
            _exit(126);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    CliRun run;
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) {
        run.exitCode = WEXITSTATUS(status);
    }
    run.out = readFile(outPath);
    run.err = readFile(errPath);
    return run;
}

Bytes text(size_t size) {
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<uint8_t>("tolvane reads maps\n"[i % 19]);
    }
    return bytes;
}

// An archive with a "(listfile)" naming two present members and one absent, a compressed
// member longer than the tool's 64 KiB output pieces, and a member whose second sector is
// damaged.
class ArchiveCommandsTest : public ::testing::Test {
  protected:
    ArchiveCommandsTest() : big(text(150'000)) {
        const std::string listfile = "big.txt\r\nsmall.txt\r\nabsent.txt\r\n";
        int sectors = 0;
        const SectorEncoder damageSecond = [&sectors](const Bytes& content) {
            return ++sectors == 2 ? Bytes{0x02, 0x78, 0x9C, 0xFF, 0xFF, 0xFF}
                                  : maskEncoder(0x02)(content);
        };
        ArchiveBuilder builder;
        builder.add("(listfile)", Bytes(listfile.begin(), listfile.end()))
            .add("big.txt", big, MemberOptions(Exists | Compressed | Encrypted, maskEncoder(0x02)))
            .add("small.txt", text(10))
            .add("damaged.txt", text(3 * 4096), MemberOptions(Exists | Compressed, damageSecond));
        archive = writeArchiveFile(folder.path(), "test.w3x", builder.bytes());
        writeFile(folder.path() / "notes.txt", "not an archive");
    }

    TempDir folder;
    fs::path archive;
    Bytes big;
};

TEST_F(ArchiveCommandsTest, LsListsTheListfileAndLongFormDescribesEachName) {
    const CliRun list = runCli(folder.path(), {"ls", "test.w3x"});
    EXPECT_EQ(list.exitCode, 0) << list.err;
    EXPECT_EQ(list.out, "big.txt\nsmall.txt\nabsent.txt\n");

    const CliRun longList = runCli(folder.path(), {"ls", "-l", "test.w3x"});
    EXPECT_EQ(longList.exitCode, 0) << longList.err;
    EXPECT_THAT(longList.out, HasSubstr("size"));
    EXPECT_THAT(longList.out, HasSubstr("150000"));
    EXPECT_THAT(longList.out, HasSubstr("0x02  big.txt"));
    EXPECT_THAT(longList.out, HasSubstr("absent.txt  (missing)"));
}

TEST_F(ArchiveCommandsTest, CatWritesTheWholeMemberAcrossPieces) {
    const CliRun cat = runCli(folder.path(), {"cat", "test.w3x", "big.txt"});
    EXPECT_EQ(cat.exitCode, 0) << cat.err;
    EXPECT_EQ(cat.out, std::string(big.begin(), big.end()));
}

TEST_F(ArchiveCommandsTest, CatOfADamagedMemberStopsAtTheDamagedSector) {
    const CliRun cat = runCli(folder.path(), {"cat", "test.w3x", "damaged.txt"});
    EXPECT_EQ(cat.exitCode, 5);
    const Bytes first = text(4096);
    EXPECT_EQ(cat.out, std::string(first.begin(), first.end()));
    EXPECT_THAT(cat.err, HasSubstr("damaged"));
}

TEST_F(ArchiveCommandsTest, EachFailureHasItsExitCode) {
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
    };
    const std::vector<Case> cases = {
        {{"cat", "test.w3x"}, 2},
        {{"unpack", "test.w3x"}, 2},
        {{"ls", "nowhere.w3x"}, 3},
        {{"ls", "notes.txt"}, 3},
        {{"cat", "test.w3x", "absent.txt"}, 4},
    };
    for (const Case& c : cases) {
        const CliRun run = runCli(folder.path(), c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << ::testing::PrintToString(c.arguments);
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_FALSE(run.err.empty());
    }
}

TEST_F(ArchiveCommandsTest, ARefusedArchiveIsExplained) {
    const CliRun run = runCli(folder.path(), {"ls", "notes.txt"});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_THAT(run.err, HasSubstr("'notes.txt' is not an MPQ archive: no archive header at any "
                                   "multiple of 512 bytes of its 14 bytes"));
}

// A folder of maps as a user keeps them, with the settings file of the folder the tool runs in.
class MapCommandsTest : public ::testing::Test {
  protected:
    MapCommandsTest() {
        MapContents alpha = sampleMap("Alpha Arena", "Ann");
        alpha.preview = buildBlp(encodeJpeg4(knownPicture(), 256, 256));
        alpha.icons = buildMmp({MmpIcon{2, 100, 120, {0, 0, 255, 255}}});
        maps = folder.path() / "maps";
        fs::create_directories(maps / "sub");
        writeMap(maps, "alpha.w3x", alpha);
        writeMap(maps, "beta.w3x", sampleMap("Beta Bay", "Bob"));
        writeFile(maps / "notes.txt", "not a map");
        writeFile(folder.path() / "Tolvane.ini", std::string("[") + fs::canonical(maps).string() +
                                                     "]\nbeta.w3x=first line||second\n");
    }

    TempDir folder;
    fs::path maps;
};

TEST_F(MapCommandsTest, InfoShowsTextsCommentAndStartLocations) {
    const CliRun plain = runCli(folder.path(), {"info", "maps/alpha.w3x"});
    EXPECT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_THAT(plain.out, HasSubstr("Nom : Alpha Arena"));
    EXPECT_THAT(plain.out, HasSubstr("Start locations: 1"));

    const CliRun json =
        runCli(folder.path(), {"info", "--json", "maps/beta.w3x", "maps/alpha.w3x"});
    EXPECT_EQ(json.exitCode, 0) << json.err;
    const nlohmann::json all = nlohmann::json::parse(json.out);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_THAT(all[0]["texts"]["name"].get<std::string>(), HasSubstr("Beta Bay"));
    EXPECT_THAT(all[0]["texts"]["author"].get<std::string>(), HasSubstr("Bob"));
    EXPECT_EQ(all[0]["comment"], "first line\r\nsecond");
    EXPECT_EQ(all[1]["comment"], "");
    ASSERT_EQ(all[1]["startLocations"].size(), 1u);
    EXPECT_EQ(all[1]["startLocations"][0]["x"], 100);
}

TEST_F(MapCommandsTest, InfoGoesOnPastAFileThatIsNoMap) {
    const CliRun run = runCli(folder.path(), {"info", "maps/notes.txt", "maps/beta.w3x"});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_THAT(run.err, HasSubstr("maps/notes.txt"));
    EXPECT_THAT(run.out, HasSubstr("Beta Bay"));
}

TEST_F(MapCommandsTest, PreviewWritesTheMinimapAsPng) {
    const CliRun run = runCli(folder.path(), {"preview", "maps/alpha.w3x", "alpha.png"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&png, (folder.path() / "alpha.png").c_str()));
    EXPECT_EQ(png.width, 256u);
    EXPECT_EQ(png.height, 256u);
    png.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(png));
    ASSERT_TRUE(png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr));
    EXPECT_TRUE(std::any_of(pixels.begin(), pixels.end(), [](uint8_t v) { return v > 32; }));

    const CliRun noMap = runCli(folder.path(), {"preview", "maps/notes.txt", "notes.png"});
    EXPECT_EQ(noMap.exitCode, 3);
    EXPECT_FALSE(fs::exists(folder.path() / "notes.png"));
}

TEST_F(MapCommandsTest, SearchListsMatchesInListOrderAndSaysWhenNoneMatch) {
    // Enough matches that the directory's own order is unlikely to be the sorted one.
    for (const char* name : {"gamma", "epsilon", "delta"}) {
        writeMap(maps, std::string(name) + ".w3x", sampleMap(std::string(name) + " arena", "Cy"));
    }
    const std::string folderPath = fs::canonical(maps).string();
    const CliRun byTitle = runCli(folder.path(), {"search", "maps", "a"});
    EXPECT_EQ(byTitle.exitCode, 0) << byTitle.err;
    std::string expected;
    for (const char* name : {"alpha", "beta", "delta", "epsilon", "gamma"}) {
        expected += folderPath + "/" + name + ".w3x\n";
    }
    EXPECT_EQ(byTitle.out, expected);

    const CliRun byAuthor = runCli(folder.path(), {"search", "maps", "bOB", "--field", "author"});
    EXPECT_EQ(byAuthor.out, folderPath + "/beta.w3x\n");

    const CliRun byComment =
        runCli(folder.path(), {"search", "maps", "LINE||SEC", "--field", "comment"});
    EXPECT_EQ(byComment.out, folderPath + "/beta.w3x\n");

    const CliRun none = runCli(folder.path(), {"search", "maps", "zebra"});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_TRUE(none.out.empty());
    EXPECT_THAT(none.err, HasSubstr("Carte non trouvée !"));

    EXPECT_EQ(runCli(folder.path(), {"search", "maps", "a", "--field", "size"}).exitCode, 2);
    EXPECT_EQ(runCli(folder.path(), {"search", "nowhere", "a"}).exitCode, 3);
}

} // namespace
} // namespace tolvane::test
