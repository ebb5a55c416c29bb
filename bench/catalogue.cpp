// The catalogue's speed, each figure with the floor it is held against in the same run:
//   IndexAllCores          indexFolder on a fresh catalogue over 2000 generated maps sized like
//                          real ones (18 KB to 227 KB: header, minimap, strings, texts, start
//                          locations and a filler member), readers on every core the process
//                          may run on (readers says how many read); maps/s. Aim: on two cores
//                          (taskset -c X,Y) at least 1.5 x the same run on one (taskset -c X)
//   IndexFloorOneCore      what each of those maps costs at least, on one core: readMapSummary
//                          (members read, texts resolved, preview decoded, markers drawn);
//                          maps/s. Both give cpu_ms_per_map, the processor time of every thread
//                          per map, which says what the figures mean on a machine shared with
//                          other work
//   UpdateUnchanged        indexFolder over 10,000 catalogued maps in 100 folders, none changed
//   StatWalkFloor          a bare recursive walk of the same tree: opendir, readdir and stat of
//                          every entry. Aim: UpdateUnchanged <= 2 x this
//   QueryTextAndFilters    a find with words and filters on 100,000 catalogued maps (one in 25
//                          a copy of the one before it), as the catalogue window runs it: the
//                          matches in order as far as the first page, then that page's rows;
//                          each iteration one query of a set; p95_ms is the 95th percentile.
//                          Aim: under 20 ms (a find that prints every row is FindBroad's)
//   FilterKeystroke        what the catalogue window asks on each keystroke of two words typed
//                          into its filter box, on the same 100,000 maps: every match of the
//                          growing text, ranked by relevance as far as the first page, then
//                          the rows of that page; p95_ms. Aim: under 50 ms
//   FilterAfterChange      the first keystroke (one letter, matching most maps) after the
//                          catalogue changed: what FilterKeystroke's finds keep between them is
//                          read again; p95_ms (no aim: what the window pays once after a change)
//   ScrollToEnd            the catalogue window scrolled from its first row to its last over
//                          the same 100,000 maps, unfiltered: the ids in name order, then
//                          every page of rows in turn; max_fetch_ms and p95_fetch_ms are the
//                          slowest and the 95th percentile of one page's read. Aim: every
//                          fetch under 16 ms (one frame)
//   FindBroad, FindBroadJson, Dupes, DupesJson
//                          tolvane-cli find a (most maps match), with --json, and dupes, with
//                          --json, on the same catalogue, its output thrown away; max_rss_mb is
//                          the program's peak memory, us_per_line the time per line it wrote.
//                          Aim: under 100 MB at a million maps, time linear in the output
// The maps' catalogue has 100,000 rows; TOLVANE_BENCH_ROWS=1000000 gives the million-row case
// (minutes to generate: run it with a filter, e.g. --benchmark_filter='Filter|Query|Scroll|Find|
// Dupes'). TOLVANE_BENCH_CATALOGUE=FILE keeps that catalogue in FILE and uses it again on the
// next run when it has as many rows.
// The generated files live in a temporary folder for the run.

#include "catalogue/catalogue.h"

#include "bench/cpu_time.h"
#include "catalogue/indexer.h"
#include "mapinfo/summary.h"
#include "tests/mapinfo/map_fixture.h"
#include "tests/support/archive_builder.h"
#include "tests/support/map_members.h"
#include "tests/support/test_paths.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <glib.h>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <span>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tolvane {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr size_t IndexedMapCount = 2000;
constexpr std::array<size_t, 6> RealLikeSizes = {18'000, 27'000, 60'000, 116'000, 125'000, 227'000};
constexpr size_t UnchangedMapCount = 10'000;
constexpr size_t DefaultQueryRowCount = 100'000;
// Rows the catalogue window reads at once (CatalogueModel::PageRows).
constexpr size_t PageRows = 128;

// A map file of about size bytes, as the editor writes one.
test::Bytes realLikeMap(size_t size, int number) {
    const std::string name = "Generated map " + std::to_string(number);
    test::MapContents map = test::sampleMap(name, "Bench");
    map.preview = test::buildBlp(test::encodeJpeg4(test::knownPicture(), 256, 256));
    map.icons = test::buildMmp({{2, 60, 60, {0, 0, 255, 0}}, {2, 190, 190, {255, 0, 0, 0}}});
    test::ArchiveBuilder builder;
    const auto add = [&](const std::string& member, const test::Bytes& content) {
        builder.add(member, content,
                    test::MemberOptions(Exists | Compressed | Encrypted, test::maskEncoder(0x02)));
    };
    add("war3mapMap.blp", *map.preview);
    add("war3map.wts", test::Bytes(map.triggerStrings->begin(), map.triggerStrings->end()));
    add("war3map.w3i", *map.info);
    add("war3map.mmp", *map.icons);
    std::mt19937 random(static_cast<unsigned>(number));
    test::Bytes filler(size);
    std::generate(filler.begin(), filler.end(), [&] { return static_cast<uint8_t>(random()); });
    builder.add("war3map.w3e", filler);
    test::ArchiveImage image = builder.image();
    image.prefix = test::buildMapHeader(name, 0, 4);
    image.prefix.resize(512);
    test::Bytes bytes = image.bytes();
    return bytes;
}

void writeBytes(const fs::path& path, const test::Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// 2000 real-like maps in 20 folders.
struct IndexedTree {
    test::TempDir folder;
    std::vector<std::string> maps;

    IndexedTree() {
        std::vector<test::Bytes> templates;
        for (size_t i = 0; i < RealLikeSizes.size(); ++i) {
            templates.push_back(realLikeMap(RealLikeSizes[i], static_cast<int>(i)));
        }
        for (size_t i = 0; i < IndexedMapCount; ++i) {
            const fs::path sub = folder.path() / ("f" + std::to_string(i % 20));
            fs::create_directories(sub);
            const fs::path path = sub / ("map" + std::to_string(i) + ".w3x");
            writeBytes(path, templates[i % templates.size()]);
            maps.push_back(path.string());
        }
    }
};

IndexedTree& indexedTree() {
    static IndexedTree tree;
    return tree;
}

void IndexAllCores(benchmark::State& state) {
    IndexedTree& tree = indexedTree();
    double cpuMs = 0;
    std::mutex readersMutex;
    std::set<std::thread::id> readers;
    IndexOptions options;
    options.beforeRead = [&](const std::string&) {
        const std::lock_guard lock(readersMutex);
        readers.insert(std::this_thread::get_id());
    };
    for (auto _ : state) {
        state.PauseTiming();
        const test::TempDir db;
        Catalogue catalogue((db.path() / "c.sqlite").string());
        readers.clear();
        state.ResumeTiming();
        const double cpuBefore = processCpuMs();
        const IndexReport report = indexFolder(catalogue, tree.folder.path().string(), options);
        cpuMs += processCpuMs() - cpuBefore;
        if (report.read != IndexedMapCount || report.withProblems != 0) {
            state.SkipWithError("not every map was read");
            return;
        }
    }
    state.counters["cpu_ms_per_map"] = cpuMs / double(state.iterations() * IndexedMapCount);
    state.counters["readers"] = double(readers.size());
    state.counters["maps_per_s"] =
        benchmark::Counter(double(IndexedMapCount), benchmark::Counter::kIsIterationInvariantRate);
}

void IndexFloorOneCore(benchmark::State& state) {
    IndexedTree& tree = indexedTree();
    auto image = std::make_unique<MinimapImage>();
    const double cpuBefore = processCpuMs();
    for (auto _ : state) {
        for (const std::string& map : tree.maps) {
            benchmark::DoNotOptimize(readMapSummary(map.c_str(), *image));
        }
    }
    state.counters["cpu_ms_per_map"] =
        (processCpuMs() - cpuBefore) / double(state.iterations() * IndexedMapCount);
    state.counters["maps_per_s"] =
        benchmark::Counter(double(IndexedMapCount), benchmark::Counter::kIsIterationInvariantRate);
}

// 10,000 empty map files in 100 folders, catalogued with their sizes and times.
struct UnchangedTree {
    test::TempDir folder;
    test::TempDir db;
    std::unique_ptr<Catalogue> catalogue;

    UnchangedTree() {
        catalogue = std::make_unique<Catalogue>((db.path() / "c.sqlite").string());
        Transaction transaction = catalogue->batch();
        for (size_t i = 0; i < UnchangedMapCount; ++i) {
            const fs::path sub = folder.path() / ("f" + std::to_string(i % 100));
            fs::create_directories(sub);
            MapRecord record;
            record.path = (sub / ("map" + std::to_string(i) + ".w3x")).string();
            writeBytes(record.path, test::Bytes(i % 7));
            struct stat info {};
            stat(record.path.c_str(), &info);
            record.size = info.st_size;
            record.mtimeNs = int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec;
            record.hash = std::to_string(i);
            catalogue->putMap(record);
        }
        transaction.commit();
    }
};

UnchangedTree& unchangedTree() {
    static UnchangedTree tree;
    return tree;
}

void UpdateUnchanged(benchmark::State& state) {
    UnchangedTree& tree = unchangedTree();
    for (auto _ : state) {
        const IndexReport report = indexFolder(*tree.catalogue, tree.folder.path().string(), {});
        if (report.unchanged != UnchangedMapCount || report.read != 0) {
            state.SkipWithError("the tree changed");
            return;
        }
    }
}

size_t statWalk(const std::string& folder) {
    size_t count = 0;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return 0;
    }
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        const std::string path = folder + "/" + entry->d_name;
        struct stat info {};
        if (stat(path.c_str(), &info) == 0) {
            ++count;
            if (S_ISDIR(info.st_mode)) {
                count += statWalk(path);
            }
        }
    }
    closedir(dir);
    return count;
}

void StatWalkFloor(benchmark::State& state) {
    UnchangedTree& tree = unchangedTree();
    for (auto _ : state) {
        benchmark::DoNotOptimize(statWalk(tree.folder.path().string()));
    }
}

// The rows of the query catalogue: TOLVANE_BENCH_ROWS, else 100,000.
size_t queryRowCount() {
    const char* rows = std::getenv("TOLVANE_BENCH_ROWS");
    return rows != nullptr && std::atol(rows) > 0 ? static_cast<size_t>(std::atol(rows))
                                                  : DefaultQueryRowCount;
}

// 100,000 maps (queryRowCount) whose names, authors, descriptions and loading texts are drawn
// from 5000 words made of syllables (some accented), with facts, a tag and a rating on one map
// in ten, and one map in 25 a copy of the one before it. Kept in TOLVANE_BENCH_CATALOGUE when
// set, and read again from there when it holds as many maps.
struct QueryCatalogue {
    test::TempDir db;
    std::string path;
    std::unique_ptr<Catalogue> catalogue;
    std::vector<std::string> words;

    QueryCatalogue() {
        static constexpr std::array<const char*, 24> syllables = {
            "lor", "dae", "ron", "hi",  "ver", "dé",  "fen", "se", "to",  "wer", "a",   "rè",
            "ne",  "ros", "cas", "tle", "fo",  "rêt", "sur", "vi", "val", "dra", "gon", "ka"};
        static constexpr std::array<const char*, 8> tilesets = {"L", "W", "A", "B",
                                                                "N", "V", "X", "C"};
        std::mt19937 random(14);
        for (size_t i = 0; i < 5000; ++i) {
            std::string word;
            for (size_t s = 0, count = 2 + random() % 3; s < count; ++s) {
                word += syllables[random() % syllables.size()];
            }
            words.push_back(word);
        }
        const auto some = [&](size_t count) {
            std::string text;
            for (size_t i = 0; i < count; ++i) {
                text += (i == 0 ? "" : " ") + words[random() % words.size()];
            }
            return text;
        };
        const char* kept = std::getenv("TOLVANE_BENCH_CATALOGUE");
        path = kept != nullptr && *kept != '\0' ? kept : (db.path() / "c.sqlite").string();
        catalogue = std::make_unique<Catalogue>(path);
        const size_t rowCount = queryRowCount();
        if (catalogue->mapCount() == rowCount) {
            return;
        }
        if (catalogue->mapCount() != 0) {
            // Never written over: the file may be somebody's catalogue.
            std::fprintf(stderr, "%s holds %zu maps, not %zu: name another file\n", path.c_str(),
                         catalogue->mapCount(), rowCount);
            std::exit(2);
        }
        Transaction transaction = catalogue->batch();
        for (size_t i = 0; i < rowCount; ++i) {
            MapRecord record;
            record.path =
                "/maps/f" + std::to_string(i % 300) + "/" + some(1) + std::to_string(i) + ".w3x";
            record.size = 20'000 + static_cast<int64_t>(random() % 900'000);
            record.mtimeNs = static_cast<int64_t>(random());
            record.hash = std::to_string(i % 25 == 1 ? i - 1 : i);
            record.facts.texts[InfoMapName] = some(2) + " " + std::to_string(i % 97);
            record.facts.texts[InfoAuthor] = some(1);
            record.facts.texts[InfoDescription] = some(12);
            record.facts.texts[InfoLoadingText] = some(20);
            record.facts.texts[InfoLoadingTitle] = some(2);
            record.facts.tileset = tilesets[random() % tilesets.size()];
            record.facts.maxPlayers = 1 + random() % 12;
            record.facts.playableWidth = record.facts.playableHeight = 64 + 32 * (random() % 6);
            record.facts.formatVersion = random() % 2 == 0 ? 25 : 28;
            catalogue->putMap(record);
            if (i % 10 == 0) {
                catalogue->addTags(record.hash, {some(1)});
                catalogue->setRating(record.hash, 1 + static_cast<int>(random() % 5));
            }
        }
        transaction.commit();
    }
};

QueryCatalogue& queryCatalogue() {
    static QueryCatalogue catalogue;
    return catalogue;
}

double percentile95(std::vector<double> milliseconds) {
    std::sort(milliseconds.begin(), milliseconds.end());
    return milliseconds[milliseconds.size() * 95 / 100];
}

// Runs the queries in turn, one an iteration, as the catalogue window runs a find: every match
// in order as far as the first page, then that page's rows; reports their 95th percentile.
void timeQueries(benchmark::State& state, const std::vector<CatalogueQuery>& queries) {
    Catalogue& catalogue = *queryCatalogue().catalogue;
    std::vector<double> times;
    size_t next = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        FoundIds ids = catalogue.findMatches(queries[next++ % queries.size()]);
        benchmark::DoNotOptimize(catalogue.rowsWithIds(ids.slice(0, PageRows)));
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    state.counters["p95_ms"] = percentile95(times);
}

void QueryTextAndFilters(benchmark::State& state) {
    const std::vector<std::string>& words = queryCatalogue().words;
    std::vector<CatalogueQuery> queries;
    const auto add = [&](std::string text, auto edit) {
        CatalogueQuery query;
        query.text = std::move(text);
        edit(query);
        queries.push_back(query);
    };
    add(words[1] + " " + words[2].substr(0, 3),
        [](CatalogueQuery& q) { q.minPlayers = q.maxPlayers = 4; });
    add(words[3], [](CatalogueQuery& q) { q.tileset = "L"; });
    add(words[4] + " " + words[5], [](CatalogueQuery& q) { q.minRating = 3; });
    add(words[6], [](CatalogueQuery& q) {
        q.minPlayers = 2;
        q.maxPlayers = 6;
        q.sort = CatalogueSort::Rating;
    });
    add(words[7] + " 42", [](CatalogueQuery&) {});
    add(words[8], [&](CatalogueQuery& q) { q.tag = words[9]; });
    add(words[10], [](CatalogueQuery& q) {
        q.formatVersion = 28;
        q.sort = CatalogueSort::Players;
    });
    add(words[11] + " " + words[12], [](CatalogueQuery& q) { q.tileset = "N"; });
    timeQueries(state, queries);
}

void FilterKeystroke(benchmark::State& state) {
    const std::vector<std::string>& words = queryCatalogue().words;
    const std::string typed = words[13] + " " + words[14];
    std::vector<CatalogueQuery> queries;
    for (size_t length = 1; length <= typed.size(); ++length) {
        if (length < typed.size() && (static_cast<uint8_t>(typed[length]) & 0xC0) == 0x80) {
            continue; // inside a character: the user types whole characters
        }
        CatalogueQuery query;
        query.text = typed.substr(0, length);
        query.sort = CatalogueSort::Relevance;
        queries.push_back(query);
    }
    Catalogue& catalogue = *queryCatalogue().catalogue;
    std::vector<double> times;
    size_t next = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        FoundIds ids = catalogue.findMatches(queries[next++ % queries.size()]);
        benchmark::DoNotOptimize(catalogue.rowsWithIds(ids.slice(0, PageRows)));
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    state.counters["p95_ms"] = percentile95(times);
}

// The first keystroke after the catalogue changed (a comment saved, a map indexed), whose find
// reads again what the finds before it had kept.
void FilterAfterChange(benchmark::State& state) {
    QueryCatalogue& query = queryCatalogue();
    Catalogue& catalogue = *query.catalogue;
    CatalogueQuery firstRow;
    firstRow.limit = 1;
    const std::string path = catalogue.find(firstRow).at(0).path;
    CatalogueQuery keystroke;
    keystroke.text = query.words[13].substr(0, 1);
    keystroke.sort = CatalogueSort::Relevance;
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        catalogue.setComment(path, "comment " + std::to_string(times.size()));
        state.ResumeTiming();
        const auto start = Clock::now();
        FoundIds ids = catalogue.findMatches(keystroke);
        benchmark::DoNotOptimize(catalogue.rowsWithIds(ids.slice(0, PageRows)));
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    state.counters["p95_ms"] = percentile95(times);
}

void ScrollToEnd(benchmark::State& state) {
    Catalogue& catalogue = *queryCatalogue().catalogue;
    std::vector<double> fetches;
    for (auto _ : state) {
        const std::vector<int64_t> ids = catalogue.findIds({});
        for (size_t first = 0; first < ids.size(); first += PageRows) {
            const auto start = Clock::now();
            const std::span<const int64_t> page =
                std::span(ids).subspan(first, std::min(PageRows, ids.size() - first));
            if (catalogue.rowsWithIds(page).size() != page.size()) {
                state.SkipWithError("a row is missing");
                return;
            }
            fetches.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
    }
    state.counters["max_fetch_ms"] = *std::max_element(fetches.begin(), fetches.end());
    state.counters["p95_fetch_ms"] = percentile95(fetches);
}

// What one run of tolvane-cli cost.
struct ProgramRun {
    double seconds = 0;
    double maxRssMb = 0;
    size_t lines = 0; // lines it wrote
    int exitCode = -1;
};

// Runs the program of arguments (its path first), counting the lines it writes.
ProgramRun launch(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    ProgramRun run;
    GPid pid = 0;
    int output = -1;
    const auto start = Clock::now();
    if (!g_spawn_async_with_pipes(nullptr, argv.data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                                  nullptr, &pid, nullptr, &output, nullptr, nullptr)) {
        return run;
    }
    char buffer[1 << 16];
    for (ssize_t got; (got = ::read(output, buffer, sizeof buffer)) > 0;) {
        run.lines += static_cast<size_t>(std::count(buffer, buffer + got, '\n'));
    }
    ::close(output);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.maxRssMb = double(usage.ru_maxrss) / 1024.0;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

bool readAll(int file, void* data, size_t size) {
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t got = ::read(file, bytes, size);
        if (got <= 0) {
            return false;
        }
        bytes += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

void writeAll(int file, const void* data, size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t put = ::write(file, bytes, size);
        if (put <= 0) {
            return;
        }
        bytes += put;
        size -= static_cast<size_t>(put);
    }
}

// The programs are started by a process forked before any benchmark runs: the peak memory of
// a child counts the pages it had before exec, which are the forking process's, so that a
// program started from here would seem to take this process's memory too.
struct Launcher {
    int requests = -1; // written here: an argument count, then each argument's size and bytes
    int answers = -1;  // read here: a ProgramRun for each request
};

Launcher& launcher() {
    static Launcher pipes;
    return pipes;
}

[[noreturn]] void serveLaunches(int requests, int answers) {
    for (;;) {
        uint32_t count = 0;
        if (!readAll(requests, &count, sizeof count)) {
            ::_exit(0);
        }
        std::vector<std::string> arguments(count);
        for (std::string& argument : arguments) {
            uint32_t size = 0;
            readAll(requests, &size, sizeof size);
            argument.resize(size);
            readAll(requests, argument.data(), size);
        }
        const ProgramRun run = launch(arguments);
        writeAll(answers, &run, sizeof run);
    }
}

void startLauncher() {
    int requests[2];
    int answers[2];
    if (::pipe(requests) != 0 || ::pipe(answers) != 0) {
        return;
    }
    if (::fork() == 0) {
        ::close(requests[1]);
        ::close(answers[0]);
        serveLaunches(requests[0], answers[1]);
    }
    ::close(requests[0]);
    ::close(answers[1]);
    launcher() = {requests[1], answers[0]};
}

// Runs tolvane-cli with arguments on the query catalogue, through the launcher.
ProgramRun runCli(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), TOLVANE_CLI_PROGRAM);
    arguments.push_back("--db");
    arguments.push_back(queryCatalogue().path);
    const auto count = static_cast<uint32_t>(arguments.size());
    writeAll(launcher().requests, &count, sizeof count);
    for (const std::string& argument : arguments) {
        const auto size = static_cast<uint32_t>(argument.size());
        writeAll(launcher().requests, &size, sizeof size);
        writeAll(launcher().requests, argument.data(), size);
    }
    ProgramRun run;
    if (!readAll(launcher().answers, &run, sizeof run)) {
        run.exitCode = -1;
    }
    return run;
}

void timeCli(benchmark::State& state, const std::vector<std::string>& arguments) {
    queryCatalogue();
    ProgramRun worst;
    double seconds = 0;
    for (auto _ : state) {
        const ProgramRun run = runCli(arguments);
        if (run.exitCode != 0) {
            state.SkipWithError("tolvane-cli failed");
            return;
        }
        seconds += run.seconds;
        worst.maxRssMb = std::max(worst.maxRssMb, run.maxRssMb);
        worst.lines = run.lines;
    }
    state.counters["max_rss_mb"] = worst.maxRssMb;
    state.counters["lines"] = double(worst.lines);
    state.counters["us_per_line"] =
        seconds * 1e6 / double(state.iterations()) / double(std::max<size_t>(worst.lines, 1));
}

void FindBroad(benchmark::State& state) {
    timeCli(state, {"find", "a"});
}

void FindBroadJson(benchmark::State& state) {
    timeCli(state, {"find", "a", "--json"});
}

void Dupes(benchmark::State& state) {
    timeCli(state, {"dupes"});
}

void DupesJson(benchmark::State& state) {
    timeCli(state, {"dupes", "--json"});
}

BENCHMARK(IndexAllCores)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(IndexFloorOneCore)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(UpdateUnchanged)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(StatWalkFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(QueryTextAndFilters)->Unit(benchmark::kMillisecond)->Iterations(400);
BENCHMARK(FilterKeystroke)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(FilterAfterChange)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(ScrollToEnd)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(FindBroad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(FindBroadJson)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(Dupes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(DupesJson)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace
} // namespace tolvane

int main(int argc, char** argv) {
    tolvane::startLauncher();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
