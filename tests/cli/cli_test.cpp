#include "cli/commands.h"
#include "tests/mapinfo/map_fixture.h"
#include "tests/support/archive_builder.h"
#include "tests/support/child_process.h"
#include "tests/support/environment_guard.h"
#include "tests/support/fifo.h"
#include "tests/support/file_contents.h"
#include "tests/support/map_members.h"
#include "tests/support/test_paths.h"
#include "version.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <png.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tolvane::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

using CliRun = ProgramRun;

// Runs tolvane-cli with arguments in folder, as a user would from a shell there; with a memory
// limit (address space, in bytes) when one is given.
CliRun runCli(const fs::path& folder, const std::vector<std::string>& arguments,
              rlim_t memoryLimit = 0) {
    // The child inherits this process's environment, which is how the configuration folder set by
    // a fixture and the variables set by LanguageVariables reach the tool. A memoryLimit of 0
    // stands for no limit.
    return runProgram(TOLVANE_CLI_PATH, folder, arguments, memoryLimit);
}

// Runs one command in this process, as the command line would with these options.
template <typename Options> CliRun run(const Options& options) {
    // The type of the options picks the command, and string streams stand in for the terminal.
    // Nothing is parsed here, so mistakes of usage can only be tested through runCli().
    std::ostringstream out;
    std::ostringstream err;
    const int exitCode = cli::run(options, out, err);
    return {exitCode, out.str(), err.str()};
}

// Fills size bytes by repeating a 19-character line, so contents are predictable at any length:
// text(10) is "tolvane re", and text(4096) is exactly the start of text(3 * 4096). Tests rely on
// that prefix property.
Bytes text(size_t size) {
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i) {
        // The modulus is the length of the line without its terminating null; it must change with
        // the literal, or a null byte would slip in or characters be left out.
        bytes[i] = static_cast<uint8_t>("tolvane reads maps\n"[i % 19]);
    }
    return bytes;
}

// An archive with a "(listfile)" naming two present members and one absent, a compressed
// member longer than the tool's 64 KiB output pieces, and a member whose second sector is
// damaged.
class ArchiveCommandsTest : public ::testing::Test {
  protected:
    // 150,000 bytes are two pieces of 65,536 and a rest of 18,928, so writing the member takes
    // both full pieces and a short last one.
    ArchiveCommandsTest() : big(text(150'000)) {
        const std::string listfile = "big.txt\r\nsmall.txt\r\nabsent.txt\r\n";
        // Counts the calls of the encoder below, which holds it by reference. The archive bytes
        // are therefore built inside this constructor, while the counter is still alive.
        int sectors = 0;
        // Spoils one sector by its turn: the second call returns fixed bytes whatever the content,
        // and the other calls encode normally. Sectors one and three of "damaged.txt" stay good,
        // so a reader that skipped the bad one instead of stopping would be noticed.
        const SectorEncoder damageSecond = [&sectors](const Bytes& content) {
            return ++sectors == 2 ? Bytes{0x02, 0x78, 0x9C, 0xFF, 0xFF, 0xFF}
                                  : maskEncoder(0x02)(content);
        };
        ArchiveBuilder builder;
        builder.add("(listfile)", Bytes(listfile.begin(), listfile.end()))
            .add("big.txt", big, MemberOptions(Exists | Compressed | Encrypted, maskEncoder(0x02)))
            .add("small.txt", text(10))
            .add("damaged.txt", text(3 * 4096), MemberOptions(Exists | Compressed, damageSecond));
        // Written last, once the three members and the list are added; tests reach it by this path
        // in process, or as "test.w3x" from the folder in a child process.
        archive = writeArchiveFile(folder.path(), "test.w3x", builder.bytes());
        writeFile(folder.path() / "notes.txt", "not an archive");
    }

    TempDir folder;
    fs::path archive;
    Bytes big;
};

TEST_F(ArchiveCommandsTest, LsListsTheListfileAndLongFormDescribesEachName) {
    const CliRun list = run(cli::LsOptions{archive.string(), false});
    EXPECT_EQ(list.exitCode, 0) << list.err;
    // Names keep the order of the list, its CRLF endings come out as plain line feeds, and the
    // absent name is listed too: the short form does not check that members exist.
    EXPECT_EQ(list.out, "big.txt\nsmall.txt\nabsent.txt\n");

    const CliRun longList = run(cli::LsOptions{archive.string(), true});
    EXPECT_EQ(longList.exitCode, 0) << longList.err;
    // The texts expected from commands run in process are in French; the choice between languages
    // is tested separately, with child processes.
    EXPECT_THAT(longList.out, HasSubstr("taille"));
    EXPECT_THAT(longList.out, HasSubstr("150000"));
    EXPECT_THAT(longList.out, HasSubstr("0x02  big.txt"));
    EXPECT_THAT(longList.out, HasSubstr("absent.txt  (absent)"));
}

TEST_F(ArchiveCommandsTest, CatWritesTheWholeMemberAcrossPieces) {
    const CliRun cat = run(cli::CatOptions{archive.string(), "big.txt"});
    EXPECT_EQ(cat.exitCode, 0) << cat.err;
    // Comparing the whole content, not just its length, catches a piece that is repeated, dropped
    // or written out of order at a 64 KiB boundary.
    EXPECT_EQ(cat.out, std::string(big.begin(), big.end()));
}

TEST_F(ArchiveCommandsTest, CatRefusesAStandardOutputThatIsTheArchiveItself) {
    const std::string before = readFile(archive);
    const fs::path link = folder.path() / "link.w3x";
    fs::create_hard_link(archive, link);
    for (const fs::path& named : {archive, link}) {
        const int descriptor = ::open(archive.c_str(), O_WRONLY | O_APPEND);
        ASSERT_GE(descriptor, 0);
        const CliRun cat = run(cli::CatOptions{named.string(), "small.txt", descriptor});
        ::close(descriptor);
        EXPECT_EQ(cat.exitCode, 6);
        EXPECT_EQ(cat.out, "");
        EXPECT_THAT(cat.err, HasSubstr("rien n'est écrit"));
    }
    EXPECT_EQ(readFile(archive), before);

    const int other = ::open((folder.path() / "notes.txt").c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(other, 0);
    EXPECT_EQ(run(cli::CatOptions{archive.string(), "small.txt", other}).exitCode, 0);
    ::close(other);

    // As a shell appends it.
    const CliRun appended = runProgram(
        "/bin/sh", folder.path(),
        {"-c", std::string("\"$0\" cat test.w3x small.txt >> test.w3x"), TOLVANE_CLI_PATH});
    EXPECT_EQ(appended.exitCode, 6);
    EXPECT_EQ(readFile(archive), before);
}

TEST_F(ArchiveCommandsTest, CatOfADamagedMemberStopsAtTheDamagedSector) {
    const CliRun cat = run(cli::CatOptions{archive.string(), "damaged.txt"});
    EXPECT_EQ(cat.exitCode, 5);
    // The good first sector has already been written when the second fails, so output holds
    // exactly 4096 bytes and the exit code is what tells a caller that it is incomplete.
    const Bytes first = text(4096);
    EXPECT_EQ(cat.out, std::string(first.begin(), first.end()));
    EXPECT_THAT(cat.err, HasSubstr("damaged"));
}

TEST_F(ArchiveCommandsTest, LsSizesNothingFromTheListfilesClaim) {
    // The "(listfile)" entry claims some 4 GiB; under a 1 GiB limit an allocation of that
    // size would end the tool. (The sanitizers reserve far more address space: no limit there.)
    ArchiveBuilder builder;
    const std::string listfile = "a.txt\r\n";
    builder.add("(listfile)", Bytes(listfile.begin(), listfile.end())).add("a.txt", text(10));
    ArchiveImage image = builder.image();
    // The hash slot of the name leads to its block entry, and only the size claimed there changes;
    // the stored data stays a few bytes long. The edit has to come before image.bytes() turns the
    // tables into the archive.
    image.blockTable[image.hashTable[image.slotOf("(listfile)")].blockIndex].fileSize = 0xFFFFFFF0;
    writeArchiveFile(folder.path(), "claims.w3x", image.bytes());
#if defined(__SANITIZE_ADDRESS__)
    constexpr rlim_t limit = 0;
#else
    // The shift is done in rlim_t and gives 1,073,741,824 bytes, about a quarter of the size
    // claimed, so an allocation that believed the claim could not succeed.
    constexpr rlim_t limit = rlim_t{1} << 30;
#endif
    // A child process is needed here: the limit would otherwise weigh on the whole test program,
    // and a failed allocation could end it.
    const CliRun run = runCli(folder.path(), {"ls", "claims.w3x"}, limit);
    EXPECT_EQ(run.exitCode, 5);
    EXPECT_THAT(run.err, HasSubstr("(listfile)"));
}

TEST_F(ArchiveCommandsTest, EachFailureHasItsExitCode) {
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
    };
    // Codes seen here: 2 for a mistake of usage, 3 for something that cannot be opened as an
    // archive, 4 for a member that is not in it. A folder and a FIFO count as 3, like a text file.
    const std::vector<Case> cases = {
        {{"cat", "test.w3x"}, 2},
        {{"unpack", "test.w3x"}, 2},
        {{"ls", "nowhere.w3x"}, 3},
        {{"ls", "notes.txt"}, 3},
        {{"cat", "test.w3x", "absent.txt"}, 4},
        {{"ls", "."}, 3},
        {{"cat", "fifo", "a.txt"}, 3},
    };
    // Nobody ever writes to this FIFO, so a plain blocking open for reading would hang the test
    // instead of failing it. It must exist before the loop, or its case would merely repeat the
    // one for a missing file.
    ASSERT_EQ(mkfifo((folder.path() / "fifo").c_str(), 0600), 0);
    for (const Case& c : cases) {
        const CliRun run = runCli(folder.path(), c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << ::testing::PrintToString(c.arguments);
        // A failure leaves standard output empty, so a script reading it never takes an error
        // message for data.
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_FALSE(run.err.empty());
    }
}

TEST_F(ArchiveCommandsTest, VersionIsTheProjects) {
    const CliRun run = runCli(folder.path(), {"--version"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, std::string("tolvane-cli ") + Version + "\n");
}

// A usage error, no command included, goes to standard error under the tool's name, exit 2.
TEST_F(ArchiveCommandsTest, UsageErrorsAreNamedAfterTheToolOnStandardError) {
    const std::string hint = "\nPour en savoir plus : --help\n";
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{},
         "tolvane-cli : regarder dans les fichiers de cartes Warcraft III\n"
         "Utilisation: tolvane-cli [OPTIONS] [COMMANDE]\n"},
        {{"rate", "test.w3x", "1-5"},
         "tolvane-cli: RATING: « 1-5 » n'est pas un entier de 0 à 5" + hint},
        {{"bogus"}, "tolvane-cli: argument inattendu : bogus" + hint},
        {{"ls"}, "tolvane-cli: ARCHIVE est nécessaire" + hint},
    };
    for (const auto& [arguments, errStart] : cases) {
        const CliRun run = runCli(folder.path(), arguments);
        const std::string shown = ::testing::PrintToString(arguments);
        EXPECT_EQ(run.exitCode, 2) << shown;
        EXPECT_EQ(run.out, "") << shown;
        EXPECT_TRUE(run.err.starts_with(errStart)) << shown << run.err;
    }
}

TEST_F(ArchiveCommandsTest, ARefusedArchiveIsExplained) {
    const std::string notes = (folder.path() / "notes.txt").string();
    const CliRun refused = run(cli::LsOptions{notes, false});
    EXPECT_EQ(refused.exitCode, 3);
    // The message gives the size of the file, 14 bytes, which is the length of "not an archive" as
    // the fixture writes it; changing that text changes this number.
    EXPECT_THAT(refused.err, HasSubstr("'" + notes +
                                       "' n'est pas une archive MPQ : aucun en-tête d'archive à "
                                       "un multiple de 512 octets de ses 14 octets"));
}

// A folder of maps as a user keeps them, with the settings file of the folder the tool runs in
// from before settings moved to the user's configuration folder (here a folder of the test's).
class MapCommandsTest : public ::testing::Test {
  protected:
    // Prepares two maps that differ on purpose: alpha has a preview and one start location but no
    // comment, beta has a comment. "notes.txt" is there to be refused.
    MapCommandsTest() {
        MapContents alpha = sampleMap("Alpha Arena", "Ann");
        alpha.preview = buildBlp(encodeJpeg4(knownPicture(), 256, 256));
        alpha.icons = buildMmp({MmpIcon{2, 100, 120, {0, 0, 255, 255}}});
        maps = folder.path() / "maps";
        fs::create_directories(maps / "sub");
        writeMap(maps, "alpha.w3x", alpha);
        writeMap(maps, "beta.w3x", sampleMap("Beta Bay", "Bob"));
        writeFile(maps / "notes.txt", "not a map");
        // The section is named by the canonical path of the folder, since the temporary folder may
        // itself be reached through a link. The "||" in the value stands for a line break: the
        // comment is shown as "first line\r\nsecond".
        writeFile(folder.path() / "Tolvane.ini", std::string("[") + fs::canonical(maps).string() +
                                                     "]\nbeta.w3x=first line||second\n");
    }

    std::string map(const char* name) const { return (maps / name).string(); }
    // Names the settings file explicitly, so commands run in process find beta's comment without
    // touching the user's configuration folder.
    cli::InfoOptions info(std::vector<std::string> files, bool json = false) const {
        return {std::move(files), json, (folder.path() / "Tolvane.ini").string()};
    }
    cli::SearchOptions search(const char* text, const char* field = "title") const {
        return {maps.string(), text, field, (folder.path() / "Tolvane.ini").string()};
    }

    TempDir folder;
    // Must stay declared after folder, because members are initialised in order of declaration and
    // this one uses its path. It also keeps child processes from reading or writing the real
    // settings of whoever runs the tests.
    EnvironmentGuard config{"XDG_CONFIG_HOME", (folder.path() / "config").string()};
    fs::path maps;
};

TEST_F(MapCommandsTest, InfoShowsTextsCommentAndStartLocations) {
    const CliRun plain = run(info({map("alpha.w3x")}));
    EXPECT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_THAT(plain.out, HasSubstr("Nom : Alpha Arena"));
    EXPECT_THAT(plain.out, HasSubstr("Emplacements de départ : 1"));

    // Beta is given first, although alpha sorts before it, to show that results follow the order
    // of the arguments.
    const CliRun json = run(info({map("beta.w3x"), map("alpha.w3x")}, true));
    EXPECT_EQ(json.exitCode, 0) << json.err;
    const nlohmann::json all = nlohmann::json::parse(json.out);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]["name"], "Beta Bay");
    EXPECT_EQ(all[0]["author"], "Bob");
    EXPECT_EQ(all[0]["comment"], "first line\r\nsecond");
    // A map without a comment carries an empty string, not a null or a missing key.
    EXPECT_EQ(all[1]["comment"], "");
    ASSERT_EQ(all[1]["startLocations"].size(), 1u);
    // The x comes from the one icon the fixture gave alpha, at 100 by 120.
    EXPECT_EQ(all[1]["startLocations"][0]["x"], 100);
}

TEST_F(MapCommandsTest, TheToolReadsTheUsersSettingsOrTheFileNamedBySettings) {
    // The launch folder's settings are taken into the user's own, where they now stay.
    const CliRun taken = runCli(folder.path(), {"info", "--json", "maps/beta.w3x"});
    EXPECT_EQ(nlohmann::json::parse(taken.out)[0]["comment"], "first line\r\nsecond");
    EXPECT_EQ(readFile(folder.path() / "config/tolvane/Tolvane.ini"),
              readFile(folder.path() / "Tolvane.ini"));

    writeFile(folder.path() / "other.ini",
              "[" + fs::canonical(maps).string() + "]\nbeta.w3x=from the other file\n");
    const CliRun other =
        runCli(folder.path(), {"info", "--json", "--settings", "other.ini", "maps/beta.w3x"});
    EXPECT_EQ(nlohmann::json::parse(other.out)[0]["comment"], "from the other file");
    const CliRun found = runCli(folder.path(), {"search", "maps", "other", "--field", "comment",
                                                "--settings", "other.ini"});
    // The search was given the relative folder "maps" but prints canonical paths. Only the comment
    // in "other.ini" contains "other", so a match also proves that search honours --settings.
    EXPECT_EQ(found.out, fs::canonical(maps).string() + "/beta.w3x\n");
}

// The environment's language variables, set for one run of the tool and put back after it.
class LanguageVariables {
  public:
    // Clears all five variables before setting two, so that an LC_ALL or LANGUAGE from the
    // developer's own shell cannot decide the result in place of the values under test.
    LanguageVariables(const char* tolvaneLanguage, const char* lang) {
        for (const char* name : Names) {
            const char* value = std::getenv(name);
            // The value is copied before unsetenv, since the pointer from getenv may no longer be
            // valid once the environment changes. An unset variable is kept as nullopt, apart from
            // one set to an empty string.
            saved_.emplace_back(value == nullptr ? std::nullopt
                                                 : std::optional<std::string>(value));
            unsetenv(name);
        }
        setenv("TOLVANE_LANGUAGE", tolvaneLanguage, 1);
        setenv("LANG", lang, 1);
    }
    // Puts back each variable as it was: set again if it had a value, even an empty one, and
    // removed if it had none.
    ~LanguageVariables() {
        for (size_t i = 0; i < std::size(Names); ++i) {
            if (saved_[i]) {
                setenv(Names[i], saved_[i]->c_str(), 1);
            } else {
                unsetenv(Names[i]);
            }
        }
    }
    // A copy would restore the same variables a second time, possibly over values set in between.
    LanguageVariables(const LanguageVariables&) = delete;
    LanguageVariables& operator=(const LanguageVariables&) = delete;

  private:
    static constexpr const char* Names[] = {"TOLVANE_LANGUAGE", "LANGUAGE", "LC_ALL", "LC_MESSAGES",
                                            "LANG"};
    // Runs parallel to Names: entry i is the former value of Names[i], which the destructor relies
    // on.
    std::vector<std::optional<std::string>> saved_;
};

TEST_F(MapCommandsTest, TheToolSpeaksTheUsersLanguage) {
    const std::vector<std::string> english = {
        "  Name: Alpha Arena\n",
        "  Start locations: 1\n",
        "tolvane-cli: 'maps/notes.txt' cannot be read as a map (no MPQ archive)\n",
        "Usage: tolvane-cli [OPTIONS] [SUBCOMMAND]",
        "  -h,--help                   Print this help",
        "Exit codes: 0 done, 1 no map found",
        "Start the game on a map through Wine",
        "tolvane-cli: cannot open 'maps/none.w3x': no such file or folder\n",
        "ARCHIVE is required\nRun with --help",
        "unexpected arguments: extra more\n",
        "--field: 'bogus' is not one of {title,author,description,players,comment}\n"};
    const std::vector<std::string> french = {
        "  Nom : Alpha Arena\n",
        "  Emplacements de départ : 1\n",
        "tolvane-cli: 'maps/notes.txt' ne peut pas être lu comme une carte (pas d'archive MPQ)\n",
        "Utilisation: tolvane-cli [OPTIONS] [COMMANDE]",
        "  -h,--help                   Afficher cette aide",
        "Codes de sortie : 0 fait, 1 aucune carte trouvée",
        "Lancer le jeu sur une carte par Wine",
        "tolvane-cli: impossible d'ouvrir 'maps/none.w3x' : aucun fichier ou dossier de ce nom\n",
        "ARCHIVE est nécessaire\nPour en savoir plus",
        "arguments inattendus : extra more\n",
        "--field: « bogus » n'est pas l'une des valeurs "
        "{title,author,description,players,comment}\n"};
    const std::vector<std::string> german = {
        "  Startpositionen: 1\n",
        "tolvane-cli: 'maps/notes.txt' kann nicht als Karte gelesen werden (kein MPQ-Archiv)\n",
        "Aufruf: tolvane-cli [OPTIONEN] [BEFEHL]",
        "tolvane-cli: 'maps/none.w3x' kann nicht geöffnet werden: keine Datei und kein Ordner "
        "dieses Namens\n",
        "ARCHIVE ist erforderlich\nMehr dazu mit --help",
        "unerwartete Argumente: extra more\n"};
    struct Case {
        const char* tolvaneLanguage;
        const char* lang; // no locale of that name need be installed
        const std::vector<std::string>& expected;
    };
    const Case cases[] = {
        {"", "en_US.UTF-8", english},
        {"", "it_IT.UTF-8", english},
        {"", "de_DE.UTF-8", german},
        {"de", "fr_FR.UTF-8", german},
        {"en", "fr_FR.UTF-8", english},
        {"", "fr_FR.UTF-8", french},
        {"", "C", french},
        {"fr", "en_US.UTF-8", french},
    };
    for (const Case& c : cases) {
        const LanguageVariables language(c.tolvaneLanguage, c.lang);
        const CliRun info = runCli(folder.path(), {"info", "maps/alpha.w3x", "maps/notes.txt"});
        const CliRun help = runCli(folder.path(), {"--help"});
        EXPECT_EQ(info.exitCode, 3);
        std::string shown = info.out + info.err + help.out;
        // A subcommand's help, a file that is not there and three mistakes of usage.
        for (const std::vector<std::string>& arguments :
             std::vector<std::vector<std::string>>{{"play", "--help"},
                                                   {"ls", "maps/none.w3x"},
                                                   {"ls"},
                                                   {"ls", "maps/alpha.w3x", "extra", "more"},
                                                   {"search", "maps", "x", "--field", "bogus"}}) {
            const CliRun run = runCli(folder.path(), arguments);
            shown += run.out + run.err;
        }
        for (const std::string& text : c.expected) {
            EXPECT_THAT(shown, HasSubstr(text))
                << "TOLVANE_LANGUAGE=" << c.tolvaneLanguage << " LANG=" << c.lang;
        }
    }
}

TEST_F(MapCommandsTest, InfoGoesOnPastAFileThatIsNoMap) {
    const CliRun shown = run(info({map("notes.txt"), map("beta.w3x")}));
    // The bad file comes first, so beta's text below proves that the command went on, while the
    // exit code still reports the failure.
    EXPECT_EQ(shown.exitCode, 3);
    EXPECT_THAT(shown.err, HasSubstr("maps/notes.txt"));
    EXPECT_THAT(shown.out, HasSubstr("Beta Bay"));
}

TEST_F(MapCommandsTest, InfoOnAFifoAnswersAtOnce) {
    ASSERT_TRUE(makeFifo(maps / "pipe.w3x"));
    CliRun shown;
    EXPECT_TRUE(returnsWithoutWaitingOn(maps / "pipe.w3x", [&] {
        // The result is stored from inside the callback, as the helper only reports whether the
        // call came back. A readable map follows the FIFO to show that the remaining files are
        // still handled.
        shown = run(info({map("pipe.w3x"), map("beta.w3x")}));
    }));
    EXPECT_THAT(shown.err, HasSubstr("maps/pipe.w3x"));
    EXPECT_THAT(shown.out, HasSubstr("Beta Bay"));
}

TEST_F(MapCommandsTest, PreviewWritesTheMinimapAsPng) {
    const CliRun written =
        run(cli::PreviewOptions{map("alpha.w3x"), (folder.path() / "alpha.png").string()});
    ASSERT_EQ(written.exitCode, 0) << written.err;
    png_image png{};
    // libpng's simplified reader requires a zeroed structure with its version set before the first
    // call; that call then fills in width and height.
    png.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&png, (folder.path() / "alpha.png").c_str()));
    EXPECT_EQ(png.width, 256u);
    EXPECT_EQ(png.height, 256u);
    // The format has to be chosen before PNG_IMAGE_SIZE is used, as it decides the bytes per
    // pixel: here 256 x 256 x 3 = 196,608.
    png.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(png));
    ASSERT_TRUE(png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr));
    // JPEG is lossy, so exact values are not compared; one component above 32 is enough to rule
    // out an all-black picture.
    EXPECT_TRUE(std::any_of(pixels.begin(), pixels.end(), [](uint8_t v) { return v > 32; }));

    const CliRun noMap =
        run(cli::PreviewOptions{map("notes.txt"), (folder.path() / "notes.png").string()});
    EXPECT_EQ(noMap.exitCode, 3);
    // A failed command must not leave an empty or partial picture behind.
    EXPECT_FALSE(fs::exists(folder.path() / "notes.png"));
}

TEST_F(MapCommandsTest, PreviewRefusesAnOutputThatIsNoRegularFileOrIsTheMap) {
    using Make = std::function<bool(const fs::path& output, const fs::path& map)>;
    // Each entry pairs a name for failure messages with a function that creates the unsuitable
    // output and tells whether it could. A null function means that the output is the map file
    // itself, which already exists.
    const std::vector<std::pair<const char*, Make>> outputs = {
        {"a FIFO",
         [](const fs::path& output, const fs::path&) { return mkfifo(output.c_str(), 0600) == 0; }},
        {"a link to a FIFO",
         [](const fs::path& output, const fs::path&) {
             return mkfifo((output.string() + ".fifo").c_str(), 0600) == 0 &&
                    symlink((output.string() + ".fifo").c_str(), output.c_str()) == 0;
         }},
        {"a character device",
         [](const fs::path& output, const fs::path&) {
             return mknod(output.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
         }},
        {"a link to a device",
         [](const fs::path& output, const fs::path&) {
             return symlink("/dev/null", output.c_str()) == 0;
         }},
        {"a folder",
         [](const fs::path& output, const fs::path&) { return fs::create_directory(output); }},
        {"a link to the map",
         [](const fs::path& output, const fs::path& map) {
             return symlink(map.c_str(), output.c_str()) == 0;
         }},
        {"a hard link to the map",
         [](const fs::path& output, const fs::path& map) {
             // A hard link is a regular file under another path, so neither its type nor its name
             // gives it away; only the identity of the file shows that writing there would concern
             // the map.
             return link(map.c_str(), output.c_str()) == 0;
         }},
        {"the map itself", nullptr},
    };
    const fs::path alpha = maps / "alpha.w3x";
    const std::string mapBytes = readFile(alpha);
    int index = 0;
    for (const auto& [name, make] : outputs) {
        SCOPED_TRACE(name);
        // Outputs get fresh names, "out0", "out1" and so on, so that what one case creates cannot
        // get in the way of the next.
        fs::path output = make ? folder.path() / ("out" + std::to_string(index++)) : alpha;
        if (make && !make(output, alpha)) {
            continue; // mknod needs privileges this run may not have
        }
        struct stat before {};
        // lstat looks at the link itself rather than its target, so a link replaced by a picture
        // would show up as a changed mode or inode.
        ASSERT_EQ(lstat(output.c_str(), &before), 0);
        const CliRun refused = run(cli::PreviewOptions{alpha.string(), output.string()});
        EXPECT_EQ(refused.exitCode, 6);
        EXPECT_THAT(refused.err, HasSubstr("rien n'est écrit"));
        struct stat after {};
        ASSERT_EQ(lstat(output.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_ino, before.st_ino);
        // Matters most for the link, the hard link and the map's own path, where writing through
        // the output would destroy the map.
        EXPECT_EQ(readFile(alpha), mapBytes);
    }
    // A link to a regular file is replaced by the picture; the file it led to stays as it was.
    writeFile(folder.path() / "elsewhere.png", "kept");
    // The target is relative and so resolves from the link's own folder, where "elsewhere.png" has
    // just been written.
    ASSERT_EQ(symlink("elsewhere.png", (folder.path() / "link.png").c_str()), 0);
    const CliRun written =
        run(cli::PreviewOptions{alpha.string(), (folder.path() / "link.png").string()});
    EXPECT_EQ(written.exitCode, 0) << written.err;
    // symlink_status does not follow links, so this holds only if the link itself gave way to a
    // regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder.path() / "link.png")));
    EXPECT_EQ(readFile(folder.path() / "elsewhere.png"), "kept");
}

TEST_F(MapCommandsTest, SearchListsMatchesInListOrderAndSaysWhenNoneMatch) {
    // Enough matches that the directory's own order is unlikely to be the sorted one.
    for (const char* name : {"gamma", "epsilon", "delta"}) {
        writeMap(maps, std::string(name) + ".w3x", sampleMap(std::string(name) + " arena", "Cy"));
    }
    const std::string folderPath = fs::canonical(maps).string();
    const CliRun byTitle = run(search("a"));
    EXPECT_EQ(byTitle.exitCode, 0) << byTitle.err;
    std::string expected;
    for (const char* name : {"alpha", "beta", "delta", "epsilon", "gamma"}) {
        expected += folderPath + "/" + name + ".w3x\n";
    }
    EXPECT_EQ(byTitle.out, expected);

    const CliRun byAuthor = run(search("bOB", "author"));
    EXPECT_EQ(byAuthor.out, folderPath + "/beta.w3x\n");

    const CliRun byComment = run(search("LINE||SEC", "comment"));
    EXPECT_EQ(byComment.out, folderPath + "/beta.w3x\n");

    const CliRun none = run(search("zebra"));
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_TRUE(none.out.empty());
    EXPECT_THAT(none.err, HasSubstr("Carte non trouvée !"));

    EXPECT_EQ(runCli(folder.path(), {"search", "maps", "a", "--field", "size"}).exitCode, 2);
    // Called in-process, past the command line's check, the command refuses an unknown field
    // the same way.
    const CliRun unknownField = run(search("a", "size"));
    EXPECT_EQ(unknownField.exitCode, 2);
    EXPECT_THAT(unknownField.err, HasSubstr("--field: « size » n'est pas l'une des valeurs "
                                            "{title,author,description,players,comment}"));
    EXPECT_EQ(runCli(folder.path(), {"search", "nowhere", "a"}).exitCode, 7);
}

// Maps with the facts the game's list shows, a custom preview, and damaged members.
class MapTruthTest : public MapCommandsTest {
  protected:
    MapTruthTest() {
        MapContents full = sampleMap("|CFF959697Full|R|nArena", "Ann");
        // Two users against a user and a computer, in custom forces.
        W3iFields fields{'J', 96, 64};
        fields.playerSlots = {W3iSlot{0, 1, 1, 1, "Ana"}, W3iSlot{1, 1, 0, 1, "Bo"},
                              W3iSlot{2, 2, 3, 1, "Creeps"}, W3iSlot{3, 1, 2, 0, ""}};
        fields.forces = {W3iForce{0x03, 0x3, "West"}, W3iForce{0x00, 0xC, "East"}};
        full.info = buildW3i(25,
                             {"TRIGSTR_001", "TRIGSTR_002", "TRIGSTR_003", "TRIGSTR_004",
                              "Loading text", "Title", "Subtitle"},
                             "", fields);
        full.mapHeader = buildMapHeader("Full", 0xDC50, 6);
        full.preview = buildBlp(encodeJpeg4(knownPicture(), 256, 256), 52, 572);
        full.icons = buildMmp({MmpIcon{2, 100, 120, {0, 0, 255, 255}}});
        for (int i = 0; i < 16 * 8; ++i) {
            // An alpha of 0 throughout, as many previews carry: shown opaque all the same.
            custom.insert(custom.end(), {static_cast<uint8_t>(i), 0x40, 0x80, 0});
        }
        full.customPreview = buildTga(custom, 16, 8, {32, true, false});
        writeMap(maps, "full.w3x", full);

        MapContents damaged = sampleMap("Damaged");
        damaged.editOffsets["war3map.w3i"] = [](std::vector<uint32_t>& offsets) {
            offsets.back() = offsets.front() - 1;
        };
        damaged.preview = buildBlp(encodeJpeg4(knownPicture(), 256, 256));
        damaged.preview->resize(damaged.preview->size() / 2); // the JPEG stream ends early
        damaged.customPreview = Bytes(30, 0x11);
        writeMap(maps, "damaged.w3x", damaged);
    }

    // The 16 x 8 pixels of the custom preview, four bytes each with alpha last, kept so that a
    // test can compare them with the PNG written.
    std::vector<uint8_t> custom;
};

TEST_F(MapTruthTest, JsonCarriesEveryKeyForPrograms) {
    const CliRun shown = run(info({MapCommandsTest::map("full.w3x")}, true));
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    const nlohmann::json map = nlohmann::json::parse(shown.out).at(0);
    for (const char* key : {"file",
                            "name",
                            "author",
                            "description",
                            "players",
                            "loadingTitle",
                            "loadingSubtitle",
                            "loadingText",
                            "comment",
                            "tileset",
                            "tilesetName",
                            "playableWidth",
                            "playableHeight",
                            "maxPlayers",
                            "headerPlayers",
                            "computerSlots",
                            "layout",
                            "leastGameVersion",
                            "leastGameVersionCause",
                            "script",
                            "savedWith",
                            "customForces",
                            "fixedPlayerSettings",
                            "slots",
                            "forces",
                            "formatVersion",
                            "customPreview",
                            "startLocations",
                            "problems"}) {
        EXPECT_TRUE(map.contains(key)) << key;
    }
    EXPECT_EQ(map["file"], MapCommandsTest::map("full.w3x"));
    EXPECT_EQ(map["name"], "Full\r\nArena"); // no prefix, no colour codes, |n a line break
    EXPECT_EQ(map["loadingText"], "Loading text");
    EXPECT_EQ(map["tileset"], "J");
    EXPECT_EQ(map["tilesetName"], "Dalaran Ruins");
    EXPECT_EQ(map["playableWidth"], 96);
    EXPECT_EQ(map["playableHeight"], 64);
    // The players are the lobby's user slots; the header's figure keeps its own key.
    EXPECT_EQ(map["maxPlayers"], 3);
    EXPECT_EQ(map["headerPlayers"], 6);
    EXPECT_EQ(map["computerSlots"], 1);
    EXPECT_EQ(map["layout"], "1v2");
    EXPECT_EQ(map["leastGameVersion"], "1.07");
    EXPECT_EQ(map["leastGameVersionCause"], "format");
    EXPECT_EQ(map["script"], nullptr); // format 25 does not say
    EXPECT_EQ(map["savedWith"], nullptr);
    EXPECT_EQ(map["customForces"], true);
    ASSERT_EQ(map["slots"].size(), 4u);
    EXPECT_EQ(map["slots"][2], nlohmann::json::parse(R"({"player": 2, "colour": "#1CE6B9",
        "controller": "computer", "race": "undead", "fixedStart": true, "name": "Creeps",
        "force": 1})"));
    EXPECT_EQ(map["slots"][3]["race"], "orc");
    EXPECT_EQ(map["slots"][3]["fixedStart"], false);
    ASSERT_EQ(map["forces"].size(), 2u);
    EXPECT_EQ(map["forces"][0]["name"], "West");
    EXPECT_EQ(map["forces"][0]["allied"], true);
    EXPECT_EQ(map["forces"][0]["alliedVictory"], true);
    EXPECT_EQ(map["forces"][0]["sharedVision"], false);
    EXPECT_EQ(map["forces"][1]["players"], nlohmann::json::parse("[2, 3]"));
    EXPECT_EQ(map["formatVersion"], 25);
    EXPECT_EQ(map["customPreview"], true);
    EXPECT_EQ(map["startLocations"].size(), 1u);
    EXPECT_EQ(map["problems"], nlohmann::json::array());
}

TEST_F(MapTruthTest, PlainInfoSpeaksFrenchThroughout) {
    const CliRun shown = run(info({map("full.w3x")}));
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    for (const char* line :
         {"  Nom : Full\n    Arena\n", "  Titre du chargement : Title\n",
          "  Décor : Ruines de Dalaran\n", "  Taille jouable : 96 x 64\n", "  Joueurs max : 3\n",
          "  Équipes : 1v2 + 1 ordinateur\n", "  Format : extension\n", "  Jeu requis : 1.07\n",
          "    West\n      #FF0303  Ana · Utilisateur · Humain\n",
          "      #540081  Joueur 4 · Utilisateur · Orc\n", "  Aperçu personnalisé : oui\n",
          "  Emplacements de départ : 1\n"}) {
        EXPECT_THAT(shown.out, HasSubstr(line));
    }
    for (const char* english : {"Loading", "Start", "drawn", "Custom", "Tileset"}) {
        EXPECT_THAT(shown.out, ::testing::Not(HasSubstr(std::string("  ") + english))) << english;
    }
}

TEST_F(MapTruthTest, CustomPreviewIsWrittenAtItsOwnSize) {
    // The last option asks for the custom preview in place of the minimap.
    const CliRun written =
        run(cli::PreviewOptions{map("full.w3x"), (folder.path() / "c.png").string(), true});
    ASSERT_EQ(written.exitCode, 0) << written.err;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&png, (folder.path() / "c.png").c_str()));
    EXPECT_EQ(png.width, 16u);
    EXPECT_EQ(png.height, 8u);
    png.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> opaque = custom;
    for (size_t i = 3; i < opaque.size(); i += 4) {
        // Every fourth byte is the alpha, 0 in the source and expected as 255 in the picture,
        // while the colours must come through unchanged.
        opaque[i] = 0xFF;
    }
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(png));
    ASSERT_TRUE(png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr));
    EXPECT_EQ(pixels, opaque);

    const CliRun none =
        run(cli::PreviewOptions{map("beta.w3x"), (folder.path() / "b.png").string(), true});
    // Asking for a custom preview that the map lacks is an error; the command does not fall back
    // on another picture.
    EXPECT_EQ(none.exitCode, 4);
    EXPECT_THAT(none.err, HasSubstr("maps/beta.w3x"));
    EXPECT_FALSE(fs::exists(folder.path() / "b.png"));
}

// Every line on standard error is the tool's own, naming the map; nothing comes straight from
// a library.
void expectOwnMessagesNaming(const std::string& err, const std::string& map) {
    std::istringstream lines(err);
    // Empty text passes, as there is no line to check, so callers also look for the member names
    // they expect.
    for (std::string line; std::getline(lines, line);) {
        EXPECT_TRUE(line.starts_with("tolvane-cli: '" + map + "'")) << line;
    }
}

TEST_F(MapTruthTest, DamagedMembersAreNamedAfterWhatCanBeShown) {
    const std::string damaged = map("damaged.w3x");
    const CliRun shown = run(info({damaged}));
    EXPECT_EQ(shown.exitCode, 5);
    EXPECT_THAT(shown.out, HasSubstr("Nom : \n")); // what could be shown is shown
    EXPECT_THAT(shown.err, HasSubstr("'war3map.w3i'"));
    EXPECT_THAT(shown.err, HasSubstr("'war3mapMap.blp'"));
    EXPECT_THAT(shown.err, HasSubstr("'war3mapPreview.tga'"));
    expectOwnMessagesNaming(shown.err, damaged);

    const CliRun json = run(info({damaged}, true));
    EXPECT_EQ(json.exitCode, 5);
    const nlohmann::json problems = nlohmann::json::parse(json.out).at(0)["problems"];
    // One entry for each spoilt member, and the order is fixed too: the minimap picture comes
    // first.
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_EQ(problems[0]["member"], "war3mapMap.blp");
    EXPECT_EQ(problems[0]["problem"], "damaged");

    // The preview is written with what decoded, and the damage is named: only the members the
    // preview uses.
    const CliRun preview = run(cli::PreviewOptions{damaged, (folder.path() / "d.png").string()});
    EXPECT_EQ(preview.exitCode, 5);
    EXPECT_TRUE(fs::exists(folder.path() / "d.png"));
    EXPECT_THAT(preview.err, HasSubstr("'war3mapMap.blp'"));
    EXPECT_THAT(preview.err, ::testing::Not(HasSubstr("war3map.w3i")));
    expectOwnMessagesNaming(preview.err, damaged);

    // A map without "war3map.w3i" is not an empty map.
    MapContents noInfo = sampleMap("No info");
    // Removes the member altogether, which gives code 4; a member that is present but empty or
    // unreadable gives 5.
    noInfo.info.reset();
    writeMap(maps, "noinfo.w3x", noInfo);
    const CliRun missing = run(info({map("noinfo.w3x")}));
    EXPECT_EQ(missing.exitCode, 4);
    EXPECT_THAT(missing.err, HasSubstr("'war3map.w3i'"));
}

// A member that is there is named for what is wrong with it, on standard error and in JSON.
TEST_F(MapTruthTest, EachProblemSaysWhatIsWrong) {
    struct Case {
        // Changes one thing in a sample map that is otherwise left alone, so the single problem
        // reported can only come from it.
        std::function<void(MapContents&)> spoil;
        const char* member;
        const char* problem; // the JSON value
        const char* message; // on standard error
    };
    const std::vector<Case> cases = {
        {[](MapContents& m) { m.preview = Bytes(); }, "war3mapMap.blp", "empty", "est vide"},
        {[](MapContents& m) { m.customPreview = Bytes(); }, "war3mapPreview.tga", "empty",
         "est vide"},
        {[](MapContents& m) { m.info = Bytes(); }, "war3map.w3i", "empty", "est vide"},
        {[](MapContents& m) { m.preview = Bytes(300, 0x11); }, "war3mapMap.blp", "damaged",
         "n'est pas une image qui se décode"},
        {[](MapContents& m) {
             m.editOffsets["war3map.w3i"] = [](std::vector<uint32_t>& offsets) {
                 offsets.back() = offsets.front() - 1;
             };
         },
         "war3map.w3i", "damaged", "ne peut pas être lu en entier"},
    };
    for (const Case& c : cases) {
        // Starts again from a new sample for each case, so damage does not add up, and then writes
        // over the same map file.
        MapContents contents = sampleMap("Spoilt");
        c.spoil(contents);
        const std::string path = writeMap(maps, "spoilt.w3x", contents).string();
        const CliRun shown = run(info({path}, true));
        EXPECT_EQ(shown.exitCode, 5) << c.member;
        // The JSON form is asked for, yet the message for people still goes to standard error; one
        // run thus checks both accounts of the same problem.
        EXPECT_THAT(shown.err,
                    HasSubstr("'" + path + "' : le membre '" + c.member + "' " + c.message))
            << c.member;
        const nlohmann::json problems = nlohmann::json::parse(shown.out).at(0)["problems"];
        ASSERT_EQ(problems.size(), 1u) << c.member;
        EXPECT_EQ(problems[0]["member"], c.member);
        EXPECT_EQ(problems[0]["problem"], c.problem) << c.member;
    }
}

TEST_F(MapTruthTest, EachFailureHasItsOwnCodeAndSpecialFilesAnswerAtOnce) {
    ASSERT_EQ(mkfifo((maps / "pipe.w3x").c_str(), 0600), 0);
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
    };
    const std::vector<Case> cases = {
        {{"preview", "maps/full.w3x", "no/such/folder/out.png"}, 6},
        {{"search", "nowhere", "a"}, 7},
        {{"info", "maps/pipe.w3x"}, 3},
        {{"preview", "maps/pipe.w3x", "p.png"}, 3},
        {{"ls", "maps/pipe.w3x"}, 3},
        {{"info", "maps/notes.txt", "maps/damaged.w3x", "maps/beta.w3x"}, 5},
    };
    for (const Case& c : cases) {
        const CliRun run = runCli(folder.path(), c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << ::testing::PrintToString(c.arguments) << run.err;
        EXPECT_FALSE(run.err.empty());
    }
    // A search walks past the FIFO without opening it.
    const CliRun search = runCli(folder.path(), {"search", "maps", "Full"});
    EXPECT_EQ(search.exitCode, 0) << search.err;
    EXPECT_THAT(search.out, HasSubstr("full.w3x"));
}

// Cuts the map at each of cutLengths and checks what the map commands make of it: it is damaged,
// not empty. info exits 5 with "war3map.w3i" cut (JSON "cut") and shows what it could still
// read (the maximum of players, from the file's own header); preview, of the minimap or of the
// custom preview, writes nothing and exits 5 (a custom preview the hash table shows absent is
// said to be so).
void expectEachCutSaysSo(const fs::path& map, const fs::path& folder) {
    const std::string whole = readFile(map);
    for (const CutLength& cut : cutLengths(Bytes(whole.begin(), whole.end()))) {
        SCOPED_TRACE(map.filename().string() + " cut " + cut.what);
        const fs::path path = folder / "cut.w3x";
        writeFile(path, whole.substr(0, cut.length));
        const CliRun info = run(cli::InfoOptions{{path.string()}, true, ""});
        EXPECT_EQ(info.exitCode, 5) << info.err;
        EXPECT_THAT(info.err, HasSubstr("est coupé : le membre 'war3map.w3i'"));
        const nlohmann::json shown = nlohmann::json::parse(info.out).at(0);
        bool infoCut = false;
        for (const nlohmann::json& problem : shown["problems"]) {
            infoCut =
                infoCut || (problem["member"] == "war3map.w3i" && problem["problem"] == "cut");
        }
        EXPECT_TRUE(infoCut) << shown["problems"].dump();
        EXPECT_GT(shown["headerPlayers"].get<int>(), 0);
        for (const bool custom : {false, true}) {
            const fs::path out = folder / "cut.png";
            const CliRun preview = run(cli::PreviewOptions{path.string(), out.string(), custom});
            EXPECT_EQ(preview.exitCode, 5) << custom << preview.err;
            EXPECT_THAT(preview.err, HasSubstr(custom ? "est coupé" : "rien n'est écrit"));
            EXPECT_FALSE(fs::exists(out)) << custom;
        }
    }
}

TEST_F(MapTruthTest, AMapCutShortIsDamagedNotEmpty) {
    expectEachCutSaysSo(maps / "full.w3x", folder.path());
}

TEST(RealMapsCli, EveryRealMapCutShortIsDamagedNotEmpty) {
    const std::vector<fs::path> files = sharedMapFiles();
    if (files.empty()) {
        GTEST_SKIP() << "no real maps";
    }
    TempDir folder;
    for (const fs::path& file : files) {
        expectEachCutSaysSo(file, folder.path());
    }
}

TEST(RealMapsCli, InfoAndPreviewReadEveryRealMapWhole) {
    const std::vector<fs::path> files = sharedMapFiles();
    // Real maps may not be available where the tests run; the test is then reported as skipped
    // rather than passed.
    if (files.empty()) {
        GTEST_SKIP() << "no real maps";
    }
    TempDir folder;
    // Names a settings file that is not created here, which keeps the user's own settings out of
    // the run.
    cli::InfoOptions options{{}, true, (folder.path() / "Tolvane.ini").string()};
    for (const fs::path& file : files) {
        options.maps.push_back(file.string());
    }
    const CliRun info = run(options);
    EXPECT_EQ(info.exitCode, 0) << info.err;
    // Stricter than the exit code alone: not even a warning may be printed for a real map.
    EXPECT_EQ(info.err, "");
    const nlohmann::json maps = nlohmann::json::parse(info.out);
    ASSERT_EQ(maps.size(), files.size());
    for (const nlohmann::json& map : maps) {
        SCOPED_TRACE(map["file"].get<std::string>());
        EXPECT_EQ(map["problems"], nlohmann::json::array());
        EXPECT_TRUE(map["tilesetName"].is_string());
        EXPECT_GT(map["maxPlayers"].get<int>(), 0);
        EXPECT_GT(map["playableWidth"].get<int>(), 0);
        EXPECT_TRUE(map["formatVersion"] == 18 || map["formatVersion"] == 25);
        // A bar left in a name would mean that a colour code or line-break mark had not been
        // converted.
        EXPECT_EQ(map["name"].get<std::string>().find('|'), std::string::npos);
    }
    for (const fs::path& file : files) {
        const CliRun preview =
            run(cli::PreviewOptions{file.string(), (folder.path() / "p.png").string()});
        // All previews go to the same path, so from the second map on this also covers replacing a
        // regular file that already exists.
        EXPECT_EQ(preview.exitCode, 0) << file << preview.err;
    }
}

} // namespace
} // namespace tolvane::test
