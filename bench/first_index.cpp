// What a first index reads, against what it must read, on trees made of the six real maps
// (../shared/maps, or $TOLVANE_MAPS_DIR; without them each benchmark is skipped):
//   FirstIndexDistinct    indexFolder on a fresh catalogue over 300 distinct maps: each real map
//                         under 50 names, each followed by a tail of its own length (bytes after
//                         the archive, which the reader leaves alone), so that no two maps have
//                         one size
//   FirstIndexAllCopies   the same 300 maps and a copy of each under another name: every map
//                         shares its size with another, the worst case
// Each gives bytes_read, what the process's read calls returned during the run (rchar of
// /proc/self/io, the catalogue's own reads included); floor_bytes, what must be read: what
// readMapSummary (the reading of `info`) reads of every map, plus the whole of every map that
// shares its size with another, since a copy is proven only by reading both; ratio, the first
// over the second (aim: at most 1.3); tree_bytes, every byte of the tree, which a first index
// that hashes every file whole reads beside readMapSummary's bytes; and cpu_ms_per_map, the
// processor time of every thread per map.

#include "bench/cpu_time.h"
#include "catalogue/catalogue.h"
#include "catalogue/indexer.h"
#include "mapinfo/summary.h"
#include "tests/support/test_paths.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace tolvane {
namespace {

namespace fs = std::filesystem;

constexpr int NamesPerMap = 50;

// The bytes the process's read calls have returned so far (rchar); none when /proc/self/io
// cannot be read.
std::optional<int64_t> bytesReadSoFar() {
    std::ifstream io("/proc/self/io");
    for (std::string key; io >> key;) {
        int64_t value = 0;
        if (!(io >> value)) {
            break;
        }
        if (key == "rchar:") {
            return value;
        }
    }
    return std::nullopt;
}

// A tree of maps made of the real ones, and what an index of it must read at least.
struct Tree {
    test::TempDir folder;
    std::vector<std::string> maps;
    int64_t treeBytes = 0;
    int64_t floorBytes = 0;
    bool made = false;

    explicit Tree(bool withCopies) {
        const std::vector<fs::path> real = test::sharedMapFiles();
        if (real.empty()) {
            return;
        }
        for (size_t m = 0; m < real.size(); ++m) {
            std::ifstream in(real[m], std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), {});
            for (int n = 0; n < NamesPerMap; ++n) {
                // The tails are shorter than the gap between two real maps' sizes.
                const std::string content = bytes + std::string(static_cast<size_t>(n + 1), '\0');
                const std::string stem = "m" + std::to_string(m) + "-" + std::to_string(n);
                for (int copy = 0; copy < (withCopies ? 2 : 1); ++copy) {
                    const fs::path path = folder.path() / ("f" + std::to_string(n % 10)) /
                                          (stem + (copy == 0 ? "" : " copy") + ".w3x");
                    fs::create_directories(path.parent_path());
                    std::ofstream(path, std::ios::binary) << content;
                    maps.push_back(path.string());
                }
            }
        }
        std::map<int64_t, int> ofSize;
        for (const std::string& map : maps) {
            ++ofSize[static_cast<int64_t>(fs::file_size(map))];
        }
        auto image = std::make_unique<MinimapImage>();
        const std::optional<int64_t> before = bytesReadSoFar();
        for (const std::string& map : maps) {
            benchmark::DoNotOptimize(readMapSummary(map.c_str(), *image));
        }
        const std::optional<int64_t> after = bytesReadSoFar();
        if (!before || !after) {
            return;
        }
        floorBytes = *after - *before;
        for (const std::string& map : maps) {
            const auto size = static_cast<int64_t>(fs::file_size(map));
            treeBytes += size;
            floorBytes += ofSize[size] > 1 ? size : 0;
        }
        made = true;
    }
};

void firstIndex(benchmark::State& state, const Tree& tree) {
    if (!tree.made) {
        state.SkipWithError("no real maps, or no /proc/self/io");
        return;
    }
    int64_t bytes = 0;
    double cpuMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const test::TempDir db;
        Catalogue catalogue((db.path() / "c.sqlite").string());
        state.ResumeTiming();
        const double cpuBefore = processCpuMs();
        const int64_t before = bytesReadSoFar().value_or(0);
        const IndexReport report = indexFolder(catalogue, tree.folder.path().string(), {});
        bytes += bytesReadSoFar().value_or(0) - before;
        cpuMs += processCpuMs() - cpuBefore;
        if (report.read != tree.maps.size() || report.withProblems != 0) {
            state.SkipWithError("not every map was read whole");
            return;
        }
    }
    const auto iterations = double(state.iterations());
    state.counters["bytes_read"] = double(bytes) / iterations;
    state.counters["floor_bytes"] = double(tree.floorBytes);
    state.counters["ratio"] = double(bytes) / iterations / double(tree.floorBytes);
    state.counters["tree_bytes"] = double(tree.treeBytes);
    state.counters["cpu_ms_per_map"] = cpuMs / (iterations * double(tree.maps.size()));
}

void FirstIndexDistinct(benchmark::State& state) {
    static const Tree tree(false);
    firstIndex(state, tree);
}

void FirstIndexAllCopies(benchmark::State& state) {
    static const Tree tree(true);
    firstIndex(state, tree);
}

} // namespace

BENCHMARK(FirstIndexDistinct)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(FirstIndexAllCopies)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace tolvane

BENCHMARK_MAIN();
