// What each command writes of a hostile name, path or argument: never a byte that drives the
// terminal, never a line of its own making.

#include "cli/command_line.h"
#include "cli/commands.h"
#include "tests/mapinfo/map_fixture.h"
#include "tests/support/archive_builder.h"
#include "tests/support/child_process.h"
#include "tests/support/file_contents.h"
#include "tests/support/test_paths.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace tolvane::test {
namespace {

namespace fs = std::filesystem;

// Clears the screen, rings, goes back to the start of the line, forges a line "-loadfile", and
// ends with a lone C1 introducer byte and the C1 control NEL.
const std::string Hostile = "bad\x1B[2J\x07\r\n-loadfile\n\x9B\xC2\x85.w3x";
const std::string HostileShown = "bad\\x1B[2J\\x07\\x0D\\x0A-loadfile\\x0A\\x9B\\u0085.w3x";

// Whether text holds a byte of Hostile that would reach the terminal as it is.
bool holdsRawControl(const std::string& text) {
    return text.find_first_of("\x1B\x07\r\x9B") != std::string::npos ||
           text.find("\xC2\x85") != std::string::npos;
}

template <typename Options> ProgramRun run(const Options& options) {
    std::ostringstream out;
    std::ostringstream err;
    const int exitCode = cli::run(options, out, err);
    return {exitCode, out.str(), err.str()};
}

ProgramRun runLine(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "tolvane-cli");
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    std::ostringstream out;
    std::ostringstream err;
    const int exitCode =
        cli::runCommandLine(static_cast<int>(argv.size()), argv.data(), out, err, false);
    return {exitCode, out.str(), err.str()};
}

class TerminalTextTest : public ::testing::Test {
  protected:
    TerminalTextTest() {
        fs::create_directories(junkFolder());
        writeFile(junkFolder() / Hostile, "not a map");
        fs::create_directories(mapFolder());
        writeMap(mapFolder(), Hostile, sampleMap("Arena"));
        const std::string listfile = "evil\x1B[2J\x07\x9B\xC2\x85.txt\r\n";
        ArchiveBuilder builder;
        builder.add("(listfile)", Bytes(listfile.begin(), listfile.end()));
        archive = writeArchiveFile(work.path(), "listed.w3x", builder.bytes()).string();
    }

    fs::path junkFolder() const { return work.path() / "junk"; }
    fs::path mapFolder() const { return work.path() / Hostile; }
    std::string junk() const { return (junkFolder() / Hostile).string(); }
    std::string map() const { return (mapFolder() / Hostile).string(); }
    std::string gone() const { return (work.path() / "gone" / Hostile).string(); }
    std::string db(const char* name) const { return (work.path() / name).string(); }

    TempDir work;
    std::string archive;
};

TEST_F(TerminalTextTest, EachCommandShowsHostileTextVisiblyOnItsOwnLine) {
    const std::string shownMapFolder = (work.path() / HostileShown).string();
    const std::string shownMap = shownMapFolder + "/" + HostileShown;
    struct Case {
        const char* what;
        std::function<ProgramRun()> run;
        std::string ProgramRun::*stream;
        std::string shown;                // found there
        std::optional<size_t> lineBreaks; // how many the stream holds, when it is known
    };
    const std::vector<Case> cases = {
        {"info, a file that is no map",
         [&] {
             return run(cli::InfoOptions{{junk()}, false, ""});
         },
         &ProgramRun::err, HostileShown, 1},
        {"info, a map",
         [&] {
             return run(cli::InfoOptions{{map()}, false, ""});
         },
         &ProgramRun::out, shownMap + "\n  ", std::nullopt},
        {"ls, a file that is no map",
         [&] {
             return run(cli::LsOptions{junk(), false});
         },
         &ProgramRun::err, HostileShown, 1},
        {"ls, a name of the listfile",
         [&] {
             return run(cli::LsOptions{archive, false});
         },
         &ProgramRun::out, "evil\\x1B[2J\\x07\\x9B\\u0085.txt\n", 1},
        {"cat, a file that is no map",
         [&] {
             return run(cli::CatOptions{junk(), "a"});
         },
         &ProgramRun::err, HostileShown, 1},
        {"cat, a member",
         [&] {
             return run(cli::CatOptions{archive, Hostile});
         },
         &ProgramRun::err, HostileShown, 1},
        {"tag",
         [&] {
             return run(cli::TagOptions{{db("tag.db")}, cli::TagChange::Add, junk(), {"t"}, ""});
         },
         &ProgramRun::err, HostileShown, 1},
        {"roots add",
         [&] {
             return run(cli::RootsOptions{{db("roots.db")}, cli::RootsChange::Add, {gone()}});
         },
         &ProgramRun::err, HostileShown, 1},
        {"index",
         [&] {
             return run(cli::IndexCommandOptions{{db("index.db")}, gone(), "", ""});
         },
         &ProgramRun::err, HostileShown, 1},
        {"search, a folder",
         [&] {
             return run(cli::SearchOptions{gone(), "a", "title", ""});
         },
         &ProgramRun::err, HostileShown, 1},
        {"search, a map found",
         [&] {
             return run(cli::SearchOptions{mapFolder().string(), "Arena", "title", ""});
         },
         &ProgramRun::out, shownMap + "\n", 1},
        {"find --players",
         [&] {
             cli::FindOptions find;
             find.db = db("find.db");
             find.players = Hostile;
             return run(find);
         },
         &ProgramRun::err, HostileShown, 1},
        {"rate",
         [&] {
             return runLine({"rate", map(), Hostile, "--db", db("rate.db")});
         },
         &ProgramRun::err, HostileShown, 2},
        {"index then find",
         [&] {
             const ProgramRun index =
                 run(cli::IndexCommandOptions{{db("all.db")}, mapFolder().string(), "", ""});
             EXPECT_EQ(index.exitCode, 0) << index.err;
             cli::FindOptions find;
             find.db = db("all.db");
             return run(find);
         },
         &ProgramRun::out, shownMap + "\n    Arena", 2},
        {"roots",
         [&] {
             return run(cli::RootsOptions{{db("all.db")}, cli::RootsChange::List, {}});
         },
         &ProgramRun::out, shownMapFolder + "\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramRun done = c.run();
        const std::string& text = done.*c.stream;
        EXPECT_FALSE(holdsRawControl(text)) << testing::PrintToString(text);
        EXPECT_NE(text.find(c.shown), std::string::npos) << testing::PrintToString(text);
        if (c.lineBreaks) {
            EXPECT_EQ(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')),
                      *c.lineBreaks)
                << testing::PrintToString(text);
        }
    }
}

TEST_F(TerminalTextTest, TheProgramWritesNoControlOfAnArgumentToItsErrorStream) {
    const ProgramRun info = runProgram(TOLVANE_CLI_PATH, work.path(), {"info", junk()});
    EXPECT_EQ(info.exitCode, 3);
    EXPECT_FALSE(holdsRawControl(info.err)) << testing::PrintToString(info.err);
    EXPECT_NE(info.err.find(HostileShown), std::string::npos) << info.err;
}

} // namespace
} // namespace tolvane::test
