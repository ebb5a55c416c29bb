// The `tolvane` program run as a user runs it from a terminal: what it answers there instead of
// opening the window.

#include "tests/support/child_process.h"
#include "tests/support/environment_guard.h"
#include "tests/support/test_paths.h"
#include "version.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tolvane {
namespace {

TEST(TolvaneProgram, HelpAndVersionAnswerWithoutADisplay) {
    const test::EnvironmentGuard platform("QT_QPA_PLATFORM", std::nullopt);
    const test::EnvironmentGuard display("DISPLAY", std::nullopt);
    const test::EnvironmentGuard wayland("WAYLAND_DISPLAY", std::nullopt);
    const test::TempDir folder;
    struct Case {
        std::vector<std::string> arguments;
        const char* language;
        std::string outStart;
    };
    const Case cases[] = {
        {{"--help"},
         "en",
         "tolvane: browse Warcraft III map files\nUsage: tolvane [OPTIONS] [PATH...]\n"},
        {{"-h"}, "fr", "tolvane : parcourir les fichiers de cartes Warcraft III\n"},
        {{"--version"}, "fr", std::string("tolvane ") + Version + "\n"},
    };
    for (const Case& c : cases) {
        const test::EnvironmentGuard language("TOLVANE_LANGUAGE", c.language);
        const test::ProgramRun run =
            test::runProgram(TOLVANE_PROGRAM_PATH, folder.path(), c.arguments);
        const std::string shown = testing::PrintToString(c.arguments);
        EXPECT_EQ(run.exitCode, 0) << shown << run.err;
        EXPECT_TRUE(run.out.starts_with(c.outStart)) << shown << run.out;
        EXPECT_EQ(run.err, "") << shown;
    }
}

// Qt's own options ("-style NAME") are Qt's; what is left is the program's.
TEST(TolvaneProgram, AnUnknownOptionIsAUsageErrorOnceQtHasTakenItsOwn) {
    const test::TempDir folder;
    const std::string hint = "\nPour en savoir plus : --help\n";
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--bogus", "map.w3x"}, "tolvane: argument inattendu : --bogus" + hint},
        {{"-style", "fusion", "--settings"}, "tolvane: --settings attend 1 valeur" + hint},
    };
    for (const auto& [arguments, message] : cases) {
        const test::ProgramRun run =
            test::runProgram(TOLVANE_PROGRAM_PATH, folder.path(), arguments);
        const std::string shown = testing::PrintToString(arguments);
        EXPECT_EQ(run.exitCode, 2) << shown;
        EXPECT_EQ(run.out, "") << shown;
        EXPECT_TRUE(run.err.ends_with(message)) << shown << run.err;
    }
}

} // namespace
} // namespace tolvane
