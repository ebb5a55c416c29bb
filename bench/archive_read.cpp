// Archive reader throughput. Each figure comes with its floor from the same run:
//   ReadWholeZlibMember     readFile of an 8 MiB member of zlib sectors, whole, from the
//                           page cache (open and close of the member included)
//   InflateSameSectors      zlib's uncompress of the very same sectors: what the read cannot beat
//   OpenLookupClose         openArchive + openFile + closeFile + closeArchive, 4096 hash slots
//   ReadLargeSectorsInPieces  a 32 MiB member of 16 MiB zlib sectors read in 64 KiB pieces, as
//                           tolvane-cli cat reads
//   ReadLargeSectorsWhole   the same member in one read, each sector inflated once: the floor
//                           of the read in pieces

#include "archive/archive.h"
#include "tests/support/archive_builder.h"
#include "tests/support/sector_compressor.h"
#include "tests/support/test_paths.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <string>
#include <vector>
#include <zlib.h>

namespace tolvane::test {
namespace {

constexpr size_t MemberLength = 8u << 20;
constexpr uint16_t SectorSizeShift = 3; // 4096-byte sectors, as the game's tools write them
constexpr uint32_t SectorSize = 512u << SectorSizeShift;
constexpr char MemberName[] = "war3map.j";

const Bytes& memberContent() {
    static const Bytes content = sampleText(MemberLength, 7);
    return content;
}

// The zlib sectors of the member, a mask byte (0x02) and the zlib stream each, as the
// archive holds them (compress2 gives the same bytes for the same input).
const std::vector<Bytes>& zlibSectors() {
    static const std::vector<Bytes> sectors = [] {
        std::vector<Bytes> out;
        const Bytes& content = memberContent();
        for (size_t start = 0; start < content.size(); start += SectorSize) {
            out.push_back(compressSector(
                0x02, Bytes(content.begin() + start, content.begin() + start + SectorSize)));
        }
        return out;
    }();
    return sectors;
}

// Builds an archive once per process in a temporary folder.
struct BenchArchive {
    TempDir folder;
    std::string path;
    explicit BenchArchive(const Bytes& bytes)
        : path(writeArchiveFile(folder.path(), "bench.w3x", bytes).string()) {}
};

const BenchArchive& zlibArchive() {
    static const BenchArchive archive(
        ArchiveBuilder(SectorSizeShift, 16)
            .add(MemberName, memberContent(), {Exists | Compressed, maskEncoder(0x02)})
            .bytes());
    return archive;
}

void ReadWholeZlibMember(benchmark::State& state) {
    const OpenedArchive archive(zlibArchive().path.c_str());
    if (!archive) {
        state.SkipWithError("cannot open the archive");
        return;
    }
    Bytes buffer(MemberLength);
    for (auto _ : state) {
        ArchiveFile* file = nullptr;
        uint32_t bytesRead = 0;
        if (!openFile(MemberName, &file) ||
            !readFile(file, buffer.data(), 0xFFFFFFFF, &bytesRead, nullptr) ||
            bytesRead != MemberLength) {
            state.SkipWithError("the member did not read whole");
            break;
        }
        closeFile(file);
        benchmark::DoNotOptimize(buffer.data());
    }
    if (buffer != memberContent()) {
        state.SkipWithError("the member read wrong");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * MemberLength);
}
BENCHMARK(ReadWholeZlibMember)->Unit(benchmark::kMillisecond);

void InflateSameSectors(benchmark::State& state) {
    const std::vector<Bytes>& sectors = zlibSectors();
    Bytes buffer(MemberLength);
    for (auto _ : state) {
        uint8_t* out = buffer.data();
        for (const Bytes& sector : sectors) {
            uLongf length = SectorSize;
            uncompress(out, &length, sector.data() + 1, static_cast<uLong>(sector.size() - 1));
            out += length;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * MemberLength);
}
BENCHMARK(InflateSameSectors)->Unit(benchmark::kMillisecond);

void OpenLookupClose(benchmark::State& state) {
    ArchiveBuilder builder(SectorSizeShift, 4096);
    for (int i = 0; i < 2000; ++i) {
        builder.add("Units\\member" + std::to_string(i) + ".txt", sampleText(64, i));
    }
    builder.add(MemberName, sampleText(64, 1));
    static const BenchArchive archiveFile(builder.bytes());
    for (auto _ : state) {
        Archive* archive = nullptr;
        ArchiveFile* file = nullptr;
        if (!openArchive(archiveFile.path.c_str(), 0, 0, &archive) ||
            !openFile(MemberName, &file)) {
            state.SkipWithError("cannot open the archive or its member");
            break;
        }
        closeFile(file);
        closeArchive(archive);
    }
}
BENCHMARK(OpenLookupClose)->Unit(benchmark::kMicrosecond);

constexpr size_t LargeMemberLength = 32u << 20;
constexpr uint16_t LargeSectorSizeShift = 15; // 16 MiB sectors

const BenchArchive& largeSectorArchive() {
    static const BenchArchive archive(
        ArchiveBuilder(LargeSectorSizeShift, 16)
            .add(MemberName, Bytes(LargeMemberLength, 0), {Exists | Compressed, maskEncoder(0x02)})
            .bytes());
    return archive;
}

// Reads the large member in reads of piece bytes.
void readLargeMember(benchmark::State& state, uint32_t piece) {
    const OpenedArchive archive(largeSectorArchive().path.c_str());
    if (!archive) {
        state.SkipWithError("cannot open the archive");
        return;
    }
    Bytes buffer(LargeMemberLength);
    for (auto _ : state) {
        ArchiveFile* file = nullptr;
        if (!openFile(MemberName, &file)) {
            state.SkipWithError("cannot open the member");
            break;
        }
        size_t delivered = 0;
        uint32_t bytesRead = 0;
        while (delivered < LargeMemberLength &&
               readFile(file, buffer.data() + delivered, piece, &bytesRead, nullptr) &&
               bytesRead != 0) {
            delivered += bytesRead;
        }
        closeFile(file);
        if (delivered != LargeMemberLength) {
            state.SkipWithError("the member did not read whole");
            break;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * LargeMemberLength);
}

void ReadLargeSectorsInPieces(benchmark::State& state) {
    readLargeMember(state, 64u << 10);
}
BENCHMARK(ReadLargeSectorsInPieces)->Unit(benchmark::kMillisecond);

void ReadLargeSectorsWhole(benchmark::State& state) {
    readLargeMember(state, 0xFFFFFFFF);
}
BENCHMARK(ReadLargeSectorsWhole)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tolvane::test

BENCHMARK_MAIN();
