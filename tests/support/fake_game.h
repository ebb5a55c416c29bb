#pragma once

#include "tests/support/pe_builder.h"
#include "tests/support/test_paths.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tolvane::test {

// What one run of the fake "wine" saw: its arguments, and the facts it noted about itself
// (WINEPREFIX, PWD its working folder, SID its session, STDIN, STDOUT and STDERR where its
// standard streams lead, BLOCKED and IGNORED its masks of blocked and ignored signals in hex).
struct WineRun {
    std::vector<std::string> arguments;
    std::map<std::string, std::string> facts;
};

// A game installed in a Wine prefix of a temporary folder, without the game: the prefix's
// user.reg names "C:\Games\Warcraft III", whose program is an empty file, and a fake "wine"
// script that records each run in a file of its own. While the object lives, WINEPREFIX names
// the prefix, PATH starts with the fake's folder (then /usr/bin:/bin, for the tools the script
// uses) and HOME is a folder of the fixture holding a file "keep"; all three are put back after.
class FakeGame {
  public:
    explicit FakeGame(const std::string& executable = "Warcraft III.exe");
    ~FakeGame();
    FakeGame(const FakeGame&) = delete;
    FakeGame& operator=(const FakeGame&) = delete;

    std::filesystem::path root() const { return folder_.path(); }
    std::filesystem::path prefix() const { return root() / "prefix"; }
    std::filesystem::path gameFolder() const { return prefix() / "drive_c/Games/Warcraft III"; }
    std::filesystem::path download() const { return gameFolder() / "Maps/Download"; }
    std::filesystem::path bin() const { return root() / "bin"; }
    std::filesystem::path home() const { return root() / "home"; }
    std::filesystem::path executable() const { return gameFolder() / executable_; }

    // Makes the game's program a Windows program (buildPe) that states version as its file and
    // product version, as a real game's program does.
    void setProgramVersion(const VersionParts& version) const;

    // Every run recorded so far.
    std::vector<WineRun> runs() const;
    // Waits (up to ten seconds) until count runs are recorded, and gives them.
    std::vector<WineRun> waitForRuns(size_t count = 1) const;

  private:
    TempDir folder_;
    std::string executable_;
    std::map<std::string, std::optional<std::string>> savedEnvironment_;
};

} // namespace tolvane::test
