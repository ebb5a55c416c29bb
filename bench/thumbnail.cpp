// The thumbnailer's cost per real map, each on one core. Each map gets three figures:
//   Thumbnail/<map>/<size>    what tolvane-thumbnailer does for one thumbnail: the map file
//                             checked and opened, the custom preview looked for (none of the
//                             real maps has one), the minimap and start locations read and
//                             decoded, the picture scaled to fit size x size, the PNG encoded
//                             and written atomically (a temporary file beside the output,
//                             renamed over it; not flushed to the disk, a thumbnail being a
//                             cache) into a temporary folder
//   PictureFloor/<map>        what that cannot beat: the JPEG decode of the minimap and the
//                             markers drawn, from members already read into memory
// The aim is under 30 ms a thumbnail. The real maps are taken from ../shared/maps (or
// $TOLVANE_MAPS_DIR); without them nothing is registered and the run reports no benchmark.

#include "archive/archive.h"
#include "mapinfo/member_reader.h"
#include "mapinfo/minimap.h"
#include "platform/filesystem.h"
#include "tests/support/test_paths.h"
#include "thumbnailer/thumbnail_png.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace tolvane {
namespace {

namespace fs = std::filesystem;

void thumbnail(benchmark::State& state, const fs::path& map, uint32_t size) {
    const test::TempDir folder;
    const std::string output = (folder.path() / "thumbnail.png").string();
    for (auto _ : state) {
        const tl::expected<std::string, std::string> png = mapThumbnailPng(map.string(), size);
        if (!png) {
            state.SkipWithError(("no thumbnail: " + png.error()).c_str());
            return;
        }
        if (writeOutputFile(output, *png, map.string(), ExistingOutput::WriteInPlace,
                            /*flushToDisk=*/false) != OutputWrite::Written) {
            state.SkipWithError("no thumbnail: the output file cannot be written");
            return;
        }
    }
}

// The minimap and start-location members of the map, read whole once.
struct PictureMembers {
    std::optional<MemberBlock> preview;
    std::optional<MemberBlock> mmp;
};

PictureMembers readPictureMembers(const fs::path& map) {
    PictureMembers members;
    if (const OpenedArchive archive(map.c_str()); archive) {
        members.preview = readMember(*archive, "war3mapMap.blp", 0);
        members.mmp = readMember(*archive, "war3map.mmp", 1);
    }
    return members;
}

void pictureFloor(benchmark::State& state, const fs::path& map) {
    const PictureMembers members = readPictureMembers(map);
    if (!members.preview) {
        state.SkipWithError("no minimap");
        return;
    }
    auto image = std::make_unique<MinimapImage>();
    for (auto _ : state) {
        std::vector<uint8_t> block = members.preview->bytes; // the decode edits its block
        image->clear();
        decodePreview(block, members.preview->count, *image);
        if (members.mmp) {
            drawStartMarkers(members.mmp->bytes, *image);
        }
        benchmark::DoNotOptimize(image->pixels.data());
    }
}

} // namespace
} // namespace tolvane

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (const auto& map : tolvane::test::sharedMapFiles()) {
        const std::string name = map.filename().string();
        for (const uint32_t size : {128u, 256u}) {
            benchmark::RegisterBenchmark(("Thumbnail/" + name + "/" + std::to_string(size)).c_str(),
                                         tolvane::thumbnail, map, size)
                ->Unit(benchmark::kMillisecond);
        }
        benchmark::RegisterBenchmark(("PictureFloor/" + name).c_str(), tolvane::pictureFloor, map)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
