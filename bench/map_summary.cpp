// Map content cost. Each figure comes with its floor from the same run:
//   MapSummaryLargest     readMapSummary of the largest real map: archive open, the four
//                         members read, texts resolved and cleaned, preview decoded, markers,
//                         the facts (the map file's header included) and the look for a custom
//                         preview (the real maps have none)
//   FloorLargest          what that reading cannot beat: zlib's uncompress of the stored
//                         "war3map.w3i" and "war3map.wts" sectors, and libjpeg's decode (its own
//                         memory source) of the preview stream
//   MapSummaryCustom      readMapSummary of a map made of the largest real map's four members,
//                         its header, and a 256 x 256 32-bit custom preview (the usual kind)
//   FloorCustom           FloorLargest's work for that map, plus uncompress of the custom
//                         preview's sectors and stb_image's decode of it
//   MapSummaryFolder      readMapSummary of the largest real map laid out as a folder map (its
//                         four members as files, as the editor saves one): the folder opened, each
//                         member found and read, and the same work on their bytes
//   FloorFolder           the same summary from plain reads: each of the five member files opened
//                         by its full path, read whole into a buffer with plain read calls and
//                         closed (the custom preview's open failing), then the summary's own work
//                         on those bytes (preview decoded, texts walked and resolved, lobby,
//                         markers), so that the gap is what the folder map's reading costs
//   FloorFolderJpeg       the plain reads and libjpeg's decode of the preview stream alone: what
//                         no summary of that map can beat
//   FolderMembers         the member reading alone of MapSummaryFolder: the folder map opened as a
//                         map source and its five members read through it (readMember)
//   FloorFolderReads      the plain reads alone of FloorFolder
//   SearchPerMap          the search's test of one map (archive open, "war3map.wts" and
//                         "war3map.w3i" read, title resolved and searched), over a folder of
//                         200 maps made of the real maps in turn; per map
//   SearchFloorPerMap     uncompress of the stored sectors of those two members, per map of the
//                         same folder
// The real maps are taken from ../shared/maps (or $TOLVANE_MAPS_DIR); without them each
// benchmark reports an error.

#include "archive/archive.h"
#include "archive/crypt.h"
#include "archive/file_read.h"
#include "archive/records.h"
#include "mapinfo/lobby.h"
#include "mapinfo/map_source.h"
#include "mapinfo/map_text.h"
#include "mapinfo/search.h"
#include "mapinfo/stb_image_tga.h"
#include "mapinfo/summary.h"
#include "mapinfo/trigger_strings.h"
#include "platform/ascii_case.h"
#include "platform/folder_entry.h"
#include "platform/little_endian.h"
#include "tests/mapinfo/map_fixture.h"
#include "tests/support/archive_builder.h"
#include "tests/support/map_members.h"
#include "tests/support/test_paths.h"

#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <filesystem>
#include <jpeglib.h>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace tolvane {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

constexpr uint8_t ZlibMask = 0x02;
constexpr size_t FolderMapCount = 200;

std::optional<fs::path> largestMap() {
    const auto files = test::sharedMapFiles();
    if (files.empty()) {
        return std::nullopt;
    }
    return *std::max_element(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        return fs::file_size(a) < fs::file_size(b);
    });
}

// One stored sector as the floor inflates it: the zlib stream and the content length.
struct ZlibSector {
    Bytes stream; // without the mask byte
    uint32_t expected = 0;
};

// The stored sectors of one member, decrypted; only pure zlib sectors are kept (the real maps
// compress their text members that way). Empty when the member is absent.
std::vector<ZlibSector> zlibSectorsOf(const char* member) {
    std::vector<ZlibSector> sectors;
    ArchiveFile* file = nullptr;
    if (!openFile(member, &file)) {
        return sectors;
    }
    const std::optional<uint32_t> start = memberDataStart(*file);
    const BlockEntry& block = file->block();
    if (start && (block.flags & Compressed) != 0 && loadSectorOffsets(*file, *start)) {
        const uint32_t sectorSize = file->archive->sectorSize();
        const size_t count = (block.fileSize + sectorSize - 1) / sectorSize;
        for (size_t s = 0; s < count; ++s) {
            const uint32_t from = file->sectorOffsets[s];
            const uint32_t length = file->sectorOffsets[s + 1] - from;
            const uint32_t expected =
                s + 1 < count ? sectorSize : block.fileSize - static_cast<uint32_t>(s) * sectorSize;
            Bytes stored(length);
            uint32_t got = 0;
            if (!file->archive->fileHandle.readAt(*start + uint64_t{from}, stored.data(), length,
                                                  &got) ||
                got != length) {
                break;
            }
            if ((block.flags & Encrypted) != 0) {
                decryptBlock(stored.data(), length, file->key + static_cast<uint32_t>(s));
            }
            if (length < expected && stored[0] == ZlibMask) {
                sectors.push_back({Bytes(stored.begin() + 1, stored.end()), expected});
            }
        }
    }
    closeFile(file);
    return sectors;
}

// The preview's JPEG stream, re-joined as the reader re-joins it (the header at its stated
// length, the first mipmap at its stated size); empty when those do not fit.
Bytes previewStream() {
    Bytes stream;
    ArchiveFile* file = nullptr;
    if (!openFile("war3mapMap.blp", &file)) {
        return stream;
    }
    Bytes blp(getFileSize(file, nullptr));
    uint32_t count = 0;
    readFile(file, blp.data(), 0xFFFFFFFF, &count, nullptr);
    closeFile(file);
    if (count < 160) {
        return stream;
    }
    const auto word = [&blp](size_t at) { return readLE32(blp.data() + at); };
    const uint64_t headerLength = word(156);
    const uint64_t first = word(28);
    const uint64_t size = word(92);
    if (160 + headerLength > first || first + size > count) {
        return stream;
    }
    stream.assign(blp.begin() + 160, blp.begin() + 160 + static_cast<std::ptrdiff_t>(headerLength));
    stream.insert(stream.end(), blp.begin() + static_cast<std::ptrdiff_t>(first),
                  blp.begin() + static_cast<std::ptrdiff_t>(first + size));
    return stream;
}

struct FloorInput {
    std::vector<ZlibSector> sectors; // of "war3map.w3i" and "war3map.wts" (and the custom preview)
    Bytes jpeg;
    Bytes tga; // the custom preview, when asked for
};

std::optional<FloorInput> floorInputOf(const fs::path& map, bool withPreview,
                                       bool withCustom = false) {
    FloorInput input;
    {
        const OpenedArchive archive(map.c_str());
        if (!archive) {
            return std::nullopt;
        }
        std::vector<const char*> members = {"war3map.w3i", "war3map.wts"};
        if (withCustom) {
            members.push_back("war3mapPreview.tga");
        }
        for (const char* member : members) {
            std::vector<ZlibSector> sectors = zlibSectorsOf(member);
            input.sectors.insert(input.sectors.end(), sectors.begin(), sectors.end());
        }
        if (withPreview) {
            input.jpeg = previewStream();
        }
    }
    if (withCustom) {
        input.tga = test::readWholeMember(map, "war3mapPreview.tga").value_or(Bytes{});
    }
    return input;
}

bool inflateAll(const std::vector<ZlibSector>& sectors, Bytes& out) {
    for (const ZlibSector& sector : sectors) {
        uLongf length = sector.expected;
        if (uncompress(out.data(), &length, sector.stream.data(), sector.stream.size()) != Z_OK) {
            return false;
        }
    }
    return true;
}

void decodeWithLibjpeg(const Bytes& stream, uint8_t* pixels) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, stream.data(), stream.size());
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    const size_t stride = size_t{cinfo.output_width} * static_cast<size_t>(cinfo.output_components);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels + size_t{cinfo.output_scanline} * stride;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
}

void MapSummaryLargest(benchmark::State& state) {
    const std::optional<fs::path> map = largestMap();
    if (!map) {
        state.SkipWithError("no real maps");
        return;
    }
    auto image = std::make_unique<MinimapImage>();
    for (auto _ : state) {
        const MapSummary summary = readMapSummary(map->c_str(), *image);
        benchmark::DoNotOptimize(summary.shownTexts.data());
    }
    state.SetLabel(map->filename().string());
}

void FloorLargest(benchmark::State& state) {
    const std::optional<fs::path> map = largestMap();
    const std::optional<FloorInput> input = map ? floorInputOf(*map, true) : std::nullopt;
    if (!input || input->jpeg.empty()) {
        state.SkipWithError("no real maps, or the largest has no preview");
        return;
    }
    Bytes out(1u << 16);
    auto image = std::make_unique<MinimapImage>();
    for (auto _ : state) {
        if (!inflateAll(input->sectors, out)) {
            state.SkipWithError("a sector does not inflate");
            break;
        }
        decodeWithLibjpeg(input->jpeg, image->pixels.data());
        benchmark::DoNotOptimize(image->pixels.data());
    }
    state.counters["sectors"] = static_cast<double>(input->sectors.size());
}

// The largest real map's members, its header and a 256 x 256 32-bit custom preview, written
// once per process; none without real maps.
struct CustomMap {
    test::TempDir folder;
    fs::path path;
};

const CustomMap* customMap() {
    static const std::unique_ptr<CustomMap> made = []() -> std::unique_ptr<CustomMap> {
        const std::optional<fs::path> largest = largestMap();
        if (!largest) {
            return nullptr;
        }
        test::MapContents contents;
        contents.preview = test::readWholeMember(*largest, "war3mapMap.blp");
        const std::optional<Bytes> wts = test::readWholeMember(*largest, "war3map.wts");
        if (wts) {
            contents.triggerStrings = std::string(wts->begin(), wts->end());
        }
        contents.info = test::readWholeMember(*largest, "war3map.w3i");
        contents.icons = test::readWholeMember(*largest, "war3map.mmp");
        contents.mapHeader = test::buildMapHeader("Custom", 0, 10);
        contents.customPreview = test::buildTga(test::knownPicture(), 256, 256);
        auto map = std::make_unique<CustomMap>();
        map->path = test::writeMap(map->folder.path(), "custom.w3x", contents);
        return map;
    }();
    return made.get();
}

void MapSummaryCustom(benchmark::State& state) {
    const CustomMap* map = customMap();
    if (map == nullptr) {
        state.SkipWithError("no real maps");
        return;
    }
    auto image = std::make_unique<MinimapImage>();
    for (auto _ : state) {
        const MapSummary summary = readMapSummary(map->path.c_str(), *image);
        if (!summary.customPreview) {
            state.SkipWithError("the custom preview did not decode");
            break;
        }
        benchmark::DoNotOptimize(summary.customPreview->pixels.data());
    }
}

void FloorCustom(benchmark::State& state) {
    const CustomMap* map = customMap();
    const std::optional<FloorInput> input =
        map ? floorInputOf(map->path, true, true) : std::nullopt;
    if (!input || input->jpeg.empty() || input->tga.empty()) {
        state.SkipWithError("no real maps");
        return;
    }
    Bytes out(1u << 16);
    auto image = std::make_unique<MinimapImage>();
    for (auto _ : state) {
        if (!inflateAll(input->sectors, out)) {
            state.SkipWithError("a sector does not inflate");
            break;
        }
        decodeWithLibjpeg(input->jpeg, image->pixels.data());
        int width = 0;
        int height = 0;
        int components = 0;
        stbi_uc* pixels =
            stbi_load_from_memory(input->tga.data(), static_cast<int>(input->tga.size()), &width,
                                  &height, &components, 4);
        benchmark::DoNotOptimize(pixels);
        stbi_image_free(pixels);
    }
    state.counters["sectors"] = static_cast<double>(input->sectors.size());
}

// The five members the summary reads, by name.
constexpr std::array<const char*, 5> SummaryMembers = {
    "war3mapMap.blp", "war3map.wts", "war3map.w3i", "war3map.mmp", "war3mapPreview.tga"};

// The largest real map's four members as a folder map, written once per process; none without
// real maps.
const CustomMap* folderMap() {
    static const std::unique_ptr<CustomMap> made = []() -> std::unique_ptr<CustomMap> {
        const std::optional<fs::path> largest = largestMap();
        if (!largest) {
            return nullptr;
        }
        test::MapContents contents;
        contents.preview = test::readWholeMember(*largest, "war3mapMap.blp");
        const std::optional<Bytes> wts = test::readWholeMember(*largest, "war3map.wts");
        if (wts) {
            contents.triggerStrings = std::string(wts->begin(), wts->end());
        }
        contents.info = test::readWholeMember(*largest, "war3map.w3i");
        contents.icons = test::readWholeMember(*largest, "war3map.mmp");
        auto map = std::make_unique<CustomMap>();
        map->path = test::writeFolderMap(map->folder.path(), "folder.w3x", contents);
        return map;
    }();
    return made.get();
}

void MapSummaryFolder(benchmark::State& state) {
    const CustomMap* map = folderMap();
    if (map == nullptr) {
        state.SkipWithError("no real maps");
        return;
    }
    auto image = std::make_unique<MinimapImage>();
    for (auto _ : state) {
        const MapSummary summary = readMapSummary(map->path.c_str(), *image);
        if (summary.form != MapForm::Folder || !summary.problems.empty()) {
            state.SkipWithError("the folder map did not read whole");
            break;
        }
        benchmark::DoNotOptimize(summary.shownTexts.data());
    }
}

// Reads the file at path whole into buffer with plain calls; false when it does not open.
bool readPlainly(const std::string& path, Bytes& buffer) {
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        return false;
    }
    struct stat info {};
    ::fstat(file, &info);
    buffer.resize(static_cast<size_t>(info.st_size));
    size_t got = 0;
    while (got < buffer.size()) {
        const ssize_t n = ::read(file, buffer.data() + got, buffer.size() - got);
        if (n <= 0) {
            break;
        }
        got += static_cast<size_t>(n);
    }
    ::close(file);
    return true;
}

// The summary's work on members read whole into bytes (each with one spare zero), as readMapSummary
// does it.
void summaryOfBytes(std::vector<Bytes>& members, MinimapImage& image) {
    Bytes& blp = members[0];
    Bytes& wts = members[1];
    Bytes& w3i = members[2];
    Bytes& mmp = members[3];
    image.clear();
    benchmark::DoNotOptimize(decodePreview(blp, blp.size() - 1, image));
    const TriggerStrings strings = TriggerStrings::fromBlock(wts);
    const InfoTexts texts = walkInfoTexts(std::span(w3i).first(w3i.size() - 1));
    for (size_t i = 0; i < InfoTextCount; ++i) {
        benchmark::DoNotOptimize(shownMapText("", texts[static_cast<InfoText>(i)], &strings));
        benchmark::DoNotOptimize(shownMapText("", texts[static_cast<InfoText>(i)], &strings));
    }
    benchmark::DoNotOptimize(readLobby(std::span(w3i).first(w3i.size() - 1), texts, &strings));
    benchmark::DoNotOptimize(drawStartMarkers(mmp, image));
}

void FloorFolder(benchmark::State& state) {
    const CustomMap* map = folderMap();
    if (map == nullptr) {
        state.SkipWithError("no real maps");
        return;
    }
    std::vector<Bytes> buffers(SummaryMembers.size());
    auto image = std::make_unique<MinimapImage>();
    for (auto _ : state) {
        for (size_t i = 0; i < SummaryMembers.size(); ++i) {
            if (readPlainly((map->path / SummaryMembers[i]).string(), buffers[i])) {
                buffers[i].push_back(0);
            }
        }
        summaryOfBytes(buffers, *image);
        benchmark::DoNotOptimize(image->pixels.data());
    }
}

void FloorFolderJpeg(benchmark::State& state) {
    const CustomMap* map = folderMap();
    const std::optional<fs::path> largest = largestMap();
    const std::optional<FloorInput> input = largest ? floorInputOf(*largest, true) : std::nullopt;
    if (map == nullptr || !input || input->jpeg.empty()) {
        state.SkipWithError("no real maps, or the largest has no preview");
        return;
    }
    std::vector<std::string> paths;
    for (const char* member : SummaryMembers) {
        paths.push_back((map->path / member).string());
    }
    std::vector<Bytes> buffers(paths.size());
    auto image = std::make_unique<MinimapImage>();
    for (auto _ : state) {
        for (size_t i = 0; i < paths.size(); ++i) {
            benchmark::DoNotOptimize(readPlainly(paths[i], buffers[i]));
        }
        decodeWithLibjpeg(input->jpeg, image->pixels.data());
        benchmark::DoNotOptimize(image->pixels.data());
    }
}

void FolderMembers(benchmark::State& state) {
    const CustomMap* map = folderMap();
    if (map == nullptr) {
        state.SkipWithError("no real maps");
        return;
    }
    for (auto _ : state) {
        const MapSource source(map->path.c_str());
        for (const char* member : SummaryMembers) {
            benchmark::DoNotOptimize(readMember(source, member, 1));
        }
    }
}

void FloorFolderReads(benchmark::State& state) {
    const CustomMap* map = folderMap();
    if (map == nullptr) {
        state.SkipWithError("no real maps");
        return;
    }
    std::vector<Bytes> buffers(SummaryMembers.size());
    for (auto _ : state) {
        for (size_t i = 0; i < SummaryMembers.size(); ++i) {
            benchmark::DoNotOptimize(
                readPlainly((map->path / SummaryMembers[i]).string(), buffers[i]));
        }
    }
}

// A folder of 200 copies of the real maps, in turn; made once per process.
struct MapFolder {
    test::TempDir folder;
    std::vector<FolderEntry> entries;
    std::vector<fs::path> sources; // the real map behind each entry
};

const MapFolder* mapFolder() {
    static const std::unique_ptr<MapFolder> made = []() -> std::unique_ptr<MapFolder> {
        const auto files = test::sharedMapFiles();
        if (files.empty()) {
            return nullptr;
        }
        auto folder = std::make_unique<MapFolder>();
        for (size_t i = 0; i < FolderMapCount; ++i) {
            const fs::path& source = files[i % files.size()];
            const std::string name = std::to_string(1000 + i) + source.extension().string();
            fs::copy_file(source, folder->folder.path() / name);
            folder->entries.push_back({name, false});
            folder->sources.push_back(source);
        }
        return folder;
    }();
    return made.get();
}

void SearchPerMap(benchmark::State& state) {
    const MapFolder* folder = mapFolder();
    if (folder == nullptr) {
        state.SkipWithError("no real maps");
        return;
    }
    const fs::path started = fs::current_path();
    fs::current_path(folder->folder.path());
    const std::string upperText = upperCaseAscii("no map is named so");
    for (auto _ : state) {
        for (const FolderEntry& entry : folder->entries) {
            benchmark::DoNotOptimize(
                mapTextContains(entry.name.c_str(), upperText, SearchField::Title));
        }
    }
    fs::current_path(started);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(FolderMapCount));
    state.counters["per_map_us"] =
        benchmark::Counter(static_cast<double>(state.iterations() * FolderMapCount),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                           benchmark::Counter::OneK::kIs1000);
}

void SearchFloorPerMap(benchmark::State& state) {
    const MapFolder* folder = mapFolder();
    if (folder == nullptr) {
        state.SkipWithError("no real maps");
        return;
    }
    std::vector<std::vector<ZlibSector>> perMap;
    for (const fs::path& source : folder->sources) {
        const std::optional<FloorInput> input = floorInputOf(source, false);
        perMap.push_back(input ? input->sectors : std::vector<ZlibSector>{});
    }
    Bytes out(1u << 16);
    for (auto _ : state) {
        for (const auto& sectors : perMap) {
            inflateAll(sectors, out);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(FolderMapCount));
    state.counters["per_map_us"] =
        benchmark::Counter(static_cast<double>(state.iterations() * FolderMapCount),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                           benchmark::Counter::OneK::kIs1000);
}

BENCHMARK(MapSummaryLargest)->Unit(benchmark::kMicrosecond);
BENCHMARK(FloorLargest)->Unit(benchmark::kMicrosecond);
BENCHMARK(MapSummaryCustom)->Unit(benchmark::kMicrosecond);
BENCHMARK(FloorCustom)->Unit(benchmark::kMicrosecond);
BENCHMARK(MapSummaryFolder)->Unit(benchmark::kMicrosecond);
BENCHMARK(FloorFolder)->Unit(benchmark::kMicrosecond);
BENCHMARK(FloorFolderJpeg)->Unit(benchmark::kMicrosecond);
BENCHMARK(FolderMembers)->Unit(benchmark::kMicrosecond);
BENCHMARK(FloorFolderReads)->Unit(benchmark::kMicrosecond);
BENCHMARK(SearchPerMap)->Unit(benchmark::kMillisecond);
BENCHMARK(SearchFloorPerMap)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tolvane

BENCHMARK_MAIN();
