#include "cli/commands.h"
#include "tests/mapinfo/map_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/file_contents.h"
#include "tests/support/folder_map.h"
#include "tests/support/map_members.h"
#include "tests/support/test_paths.h"

#include <fcntl.h>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unistd.h>

namespace tolvane::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

template <typename Options> ProgramRun run(const Options& options) {
    std::ostringstream out;
    std::ostringstream err;
    const int exitCode = cli::run(options, out, err);
    return {exitCode, out.str(), err.str()};
}

// What info --json says of a map, or null when it failed.
nlohmann::json infoOf(const fs::path& map, const fs::path& settings) {
    const ProgramRun info = run(cli::InfoOptions{{map.string()}, true, settings.string()});
    return info.exitCode == 0 ? nlohmann::json::parse(info.out).at(0) : nlohmann::json();
}

// The bytes preview writes for map, or the exit code's text when it writes none.
std::string previewOf(const fs::path& map, const fs::path& out, bool custom) {
    fs::remove(out);
    const ProgramRun preview = run(cli::PreviewOptions{map.string(), out.string(), custom});
    return preview.exitCode == 0 ? readFile(out) : "exit " + std::to_string(preview.exitCode);
}

// Each real map laid out as a folder by its own "(listfile)" shows through every field of info,
// and in both pictures, what its archive shows; only the file, the form and the header's
// maximum of players (headerPlayers) differ.
TEST(FolderMapCli, RealMapsAsFoldersShowWhatTheirArchivesShow) {
    const std::vector<fs::path> files = sharedMapFiles();
    if (files.empty()) {
        GTEST_SKIP() << "no real maps";
    }
    TempDir scratch;
    const fs::path settings = scratch.path() / "Tolvane.ini";
    size_t compared = 0;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const fs::path folder = scratch.path() / "maps" / file.filename();
        const std::vector<std::string> names = unpackToFolderMap(file, folder);
        if (std::find(names.begin(), names.end(), "war3map.w3i") == names.end()) {
            continue; // no "(listfile)" naming its members
        }
        nlohmann::json archive = infoOf(file, settings);
        nlohmann::json inFolder = infoOf(folder, settings);
        ASSERT_TRUE(archive.is_object());
        ASSERT_TRUE(inFolder.is_object());
        EXPECT_EQ(archive["form"], "archive");
        EXPECT_EQ(inFolder["form"], "folder");
        EXPECT_TRUE(archive["headerPlayers"].is_number());
        EXPECT_TRUE(inFolder["headerPlayers"].is_null());
        EXPECT_TRUE(inFolder["maxPlayers"].is_number()); // from its lobby, as the archive's
        EXPECT_EQ(inFolder["file"], folder.string());
        for (const char* own : {"file", "fileBytes", "form", "headerPlayers"}) {
            archive.erase(own);
            inFolder.erase(own);
        }
        EXPECT_EQ(inFolder, archive);
        EXPECT_GT(inFolder["startLocations"].size(), 0u);
        for (const bool custom : {false, true}) {
            const std::string fromArchive = previewOf(file, scratch.path() / "a.png", custom);
            EXPECT_EQ(previewOf(folder, scratch.path() / "f.png", custom), fromArchive) << custom;
        }
        ++compared;
    }
    EXPECT_GE(compared, 4u);
}

class FolderMapCommandsTest : public ::testing::Test {
  protected:
    FolderMapCommandsTest() {
        map = writeFolderMap(folder.path(), "Hero Arena.w3x", sampleMap("Hero Arena", "Ana"));
        fs::create_directories(map / "war3mapImported" / "Units");
        writeFile(map / "war3mapImported" / "Units" / "Hero.mdx", "hero model");
        writeFile(folder.path() / "secret.txt", "secret");
        fs::create_symlink(folder.path() / "secret.txt", map / "secret.txt");
        fs::create_directories(folder.path() / "NoInfo.w3x");
        writeFile(folder.path() / "NoInfo.w3x" / "war3map.wts", "strings");
    }

    TempDir folder;
    fs::path map;
};

TEST_F(FolderMapCommandsTest, LsListsTheMemberFilesAndCatFindsThemAsTheReadersDo) {
    const ProgramRun ls = run(cli::LsOptions{map.string()});
    EXPECT_EQ(ls.exitCode, 0) << ls.err;
    EXPECT_EQ(ls.out, "war3map.j\nwar3map.w3i\nwar3map.wts\nwar3mapImported\\Units\\Hero.mdx\n");
    const ProgramRun longLs = run(cli::LsOptions{map.string(), true});
    EXPECT_THAT(longLs.out, HasSubstr("        10         10        -      -  "
                                      "war3mapImported\\Units\\Hero.mdx\n"));

    struct Case {
        const char* member;
        int exitCode;
        const char* out;
    };
    for (const Case& c : {Case{"war3mapImported\\Units\\Hero.mdx", 0, "hero model"},
                          Case{"WAR3MAPIMPORTED/units/hero.MDX", 0, "hero model"},
                          Case{"secret.txt", 5, ""}, Case{"..\\secret.txt", 5, ""},
                          Case{"war3mapImported", 4, ""}, Case{"absent.txt", 4, ""}}) {
        const ProgramRun cat = run(cli::CatOptions{map.string(), c.member});
        EXPECT_EQ(cat.exitCode, c.exitCode) << c.member << cat.err;
        EXPECT_EQ(cat.out, c.out) << c.member;
    }

    const fs::path member = map / "war3map.w3i";
    const std::string before = readFile(member);
    const int descriptor = ::open(member.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(descriptor, 0);
    const ProgramRun onItself = run(cli::CatOptions{map.string(), "war3map.w3i", descriptor});
    ::close(descriptor);
    EXPECT_EQ(onItself.exitCode, 6);
    EXPECT_EQ(readFile(member), before);
}

TEST_F(FolderMapCommandsTest, InfoAndSearchTakeFolderMapsAndNoOtherFolder) {
    const nlohmann::json info = infoOf(map, folder.path() / "Tolvane.ini");
    ASSERT_TRUE(info.is_object());
    EXPECT_EQ(info["name"], "Hero Arena");
    EXPECT_EQ(info["form"], "folder");
    // The link among its files is no member the summary reads: no problem.
    EXPECT_EQ(info["problems"], nlohmann::json::array());

    const ProgramRun noInfo = run(cli::InfoOptions{
        {(folder.path() / "NoInfo.w3x").string()}, true, (folder.path() / "Tolvane.ini").string()});
    EXPECT_EQ(noInfo.exitCode, 3);
    EXPECT_THAT(noInfo.err, HasSubstr("(un dossier)"));

    const ProgramRun search = run(cli::SearchOptions{folder.path().string(), "hero arena", "title",
                                                     (folder.path() / "Tolvane.ini").string()});
    EXPECT_EQ(search.exitCode, 0) << search.err;
    EXPECT_EQ(search.out, map.string() + "\n");
}

} // namespace
} // namespace tolvane::test
