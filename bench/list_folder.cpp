// listFolder over a folder of 10,000 entries, against the floor: a bare enumeration of the same
// folder and a sort of the names, in the same run.

#include "platform/filesystem.h"
#include "shell/folder_pane.h"
#include "tests/support/current_directory_guard.h"
#include "tests/support/fake_window_system.h"
#include "tests/support/test_paths.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fstream>
#include <string>
#include <strings.h>
#include <vector>

namespace {

constexpr int EntryCount = 10000;
constexpr int FolderCount = 500; // the rest are files

// The folder, made once for the whole run: folders and files with mixed-case names.
const std::string& benchFolder() {
    static tolvane::test::TempDir folder;
    static const std::string path = [] {
        for (int i = 0; i < EntryCount; ++i) {
            const std::string name =
                (i % 3 == 0 ? "Map " : "map ") + std::to_string(i * 7919 % 100003);
            if (i < FolderCount) {
                std::filesystem::create_directory(folder.path() / (name + " folder"));
            } else {
                std::ofstream(folder.path() / (name + ".w3x"));
            }
        }
        return std::filesystem::canonical(folder.path()).string();
    }();
    return path;
}

void BM_ListFolder(benchmark::State& state) {
    tolvane::test::CurrentDirectoryGuard guard;
    tolvane::test::FakeWindowSystem window;
    tolvane::ShellState shellState;
    for (auto _ : state) {
        tolvane::listFolder(tolvane::Shell{window, shellState}, tolvane::IdUpperList,
                            benchFolder());
        benchmark::DoNotOptimize(shellState.upperPane.entries.data());
    }
    if (window.itemTexts(tolvane::IdUpperList).size() != EntryCount + 1) {
        state.SkipWithError("the listing is incomplete");
    }
    state.SetItemsProcessed(state.iterations() * EntryCount);
}
BENCHMARK(BM_ListFolder)->Unit(benchmark::kMillisecond);

// The floor: readdir into a vector of names, then one case-insensitive sort.
void BM_BareEnumerateAndSort(benchmark::State& state) {
    const std::string& folder = benchFolder();
    for (auto _ : state) {
        std::vector<std::string> names;
        DIR* directory = ::opendir(folder.c_str());
        while (const dirent* entry = ::readdir(directory)) {
            names.emplace_back(entry->d_name);
        }
        ::closedir(directory);
        std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
            return ::strcasecmp(a.c_str(), b.c_str()) < 0;
        });
        benchmark::DoNotOptimize(names.data());
    }
    state.SetItemsProcessed(state.iterations() * EntryCount);
}
BENCHMARK(BM_BareEnumerateAndSort)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
