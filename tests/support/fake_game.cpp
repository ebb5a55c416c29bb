#include "tests/support/fake_game.h"

#include "tests/support/file_contents.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace tolvane::test {
namespace {

namespace fs = std::filesystem;

// Notes the arguments first (the facts' "set --" replaces them), then writes the record beside
// its final name and renames it, so a record is never seen half-written.
constexpr const char* WineScript = R"sh(#!/bin/sh
runs='%RUNS%'
printf '%s\n' "$@" > "$runs/.args-$$"
read -r stat < /proc/$$/stat
set -- $stat
while read -r key value; do
    case $key in
    SigBlk:) blocked=$value ;;
    SigIgn:) ignored=$value ;;
    esac
done < /proc/$$/status
stdout=$(readlink /proc/$$/fd/1)
stderr=$(readlink /proc/$$/fd/2)
{
    printf 'WINEPREFIX=%s\n' "$WINEPREFIX"
    printf 'PWD=%s\n' "$(pwd -P)"
    printf 'SID=%s\n' "$6"
    printf 'STDIN=%s\n' "$(readlink /proc/$$/fd/0)"
    printf 'STDOUT=%s\nSTDERR=%s\n' "$stdout" "$stderr"
    printf 'BLOCKED=%s\nIGNORED=%s\n' "$blocked" "$ignored"
    printf -- '--\n'
    cat "$runs/.args-$$"
} > "$runs/.run-$$" && rm "$runs/.args-$$" && mv "$runs/.run-$$" "$runs/run-$$"
)sh";

WineRun parseRun(const std::string& record) {
    WineRun run;
    bool inArguments = false;
    size_t start = 0;
    while (start < record.size()) {
        size_t end = record.find('\n', start);
        if (end == std::string::npos) {
            end = record.size();
        }
        const std::string line = record.substr(start, end - start);
        start = end + 1;
        // Checked first, so that after the separator an argument such as "--" or "a=b" is kept as
        // an argument. An argument holding a newline comes back as two.
        if (inArguments) {
            run.arguments.push_back(line);
        } else if (line == "--") {
            inArguments = true;
        } else if (const size_t equals = line.find('='); equals != std::string::npos) {
            // Splits at the first equals sign, so a value may contain more of them: "PWD=/a=b"
            // gives PWD the value "/a=b".
            run.facts[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    return run;
}

} // namespace

FakeGame::FakeGame(const std::string& executable) : executable_(executable) {
    fs::create_directories(gameFolder() / "Maps");
    fs::create_directories(bin());
    fs::create_directories(root() / "runs");
    fs::create_directories(home());
    writeFile(home() / "keep", "kept");
    if (!executable.empty()) {
        fs::create_directories((gameFolder() / executable).parent_path());
        writeFile(gameFolder() / executable, "");
    }
    writeFile(prefix() / "user.reg",
              "WINE REGISTRY Version 2\n\n[Software\\\\Blizzard Entertainment\\\\Warcraft III] 1\n"
              "\"InstallPath\"=\"C:\\\\Games\\\\Warcraft III\"\n");
    std::string script = WineScript;
    script.replace(script.find("%RUNS%"), 6, (root() / "runs").string());
    writeFile(bin() / "wine", script);
    fs::permissions(bin() / "wine", fs::perms::owner_all);

    for (const char* name : {"WINEPREFIX", "PATH", "HOME"}) {
        const char* value = std::getenv(name);
        savedEnvironment_[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }
    ::setenv("WINEPREFIX", prefix().c_str(), 1);
    ::setenv("PATH", (bin().string() + ":/usr/bin:/bin").c_str(), 1);
    ::setenv("HOME", home().c_str(), 1);
}

void FakeGame::setProgramVersion(const VersionParts& version) const {
    const std::vector<uint8_t> program = buildPe({false, version, version}).bytes;
    writeFile(executable(), std::string(program.begin(), program.end()));
}

FakeGame::~FakeGame() {
    for (const auto& [name, value] : savedEnvironment_) {
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }
}

std::vector<WineRun> FakeGame::runs() const {
    std::vector<WineRun> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(root() / "runs", error)) {
        // Skips the script's working files, whose names start with a dot. The directory gives its
        // entries in no set order, so the runs need not come in the order they happened.
        if (entry.path().filename().string().starts_with("run-")) {
            found.push_back(parseRun(readFile(entry.path())));
        }
    }
    return found;
}

std::vector<WineRun> FakeGame::waitForRuns(size_t count) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::vector<WineRun> found = runs();
    // On a timeout the result holds fewer than count runs, so callers have to check its size.
    while (found.size() < count && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        found = runs();
    }
    return found;
}

} // namespace tolvane::test
