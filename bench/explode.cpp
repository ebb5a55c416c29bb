// Explode throughput on 1 MiB of text, against zlib's inflate of the same text as the
// yardstick: both decode the same bytes into a buffer of the same capacity in the same run.

#include "compress/decompress.h"
#include "tests/support/implode_encoder.h"
#include "tests/support/sector_compressor.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <vector>
#include <zlib.h>

namespace {

using namespace tolvane;

// Three benchmarks each build a compressed stream once from the shared text and pass it with a
// decoder to runMethod. That function times repeated decodes into one preallocated buffer, then
// checks the last result against the text outside the timed loop.
constexpr size_t TextSize = 1u << 20;

const std::vector<uint8_t>& text() {
    static const std::vector<uint8_t> sample = test::sampleText(TextSize);
    return sample;
}

void runMethod(benchmark::State& state, MethodDecompress method,
               const std::vector<uint8_t>& stream) {
    std::vector<uint8_t> out(TextSize);
    uint32_t produced = 0;
    for (auto _ : state) {
        // Reset before each call because the decoder gets this variable by pointer, as buffer
        // capacity going in and decoded length coming out.
        produced = TextSize;
        method(out.data(), &produced, stream.data(), static_cast<uint32_t>(stream.size()));
        benchmark::DoNotOptimize(out.data());
    }
    if (produced != TextSize || out != text()) {
        state.SkipWithError("decoded text differs from the original");
    }
    // Counts decoded bytes, not compressed ones, so streams of different sizes compare directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * TextSize);
    // Compressed over original size: a 524288-byte stream gives 0.5.
    state.counters["ratio"] = static_cast<double>(stream.size()) / TextSize;
}

void BM_ExplodeBinaryLiterals(benchmark::State& state) {
    // Static, so the library's repeated calls to this function encode only once.
    static const std::vector<uint8_t> stream =
        test::implodeStream(text(), test::ImplodeLiterals::Binary, 6);
    runMethod(state, decompressPkware, stream);
}

void BM_ExplodeCodedLiterals(benchmark::State& state) {
    static const std::vector<uint8_t> stream =
        test::implodeStream(text(), test::ImplodeLiterals::Ascii, 6);
    runMethod(state, decompressPkware, stream);
}

void BM_ZlibInflate(benchmark::State& state) {
    static const std::vector<uint8_t> stream = [] {
        uLongf length = compressBound(TextSize);
        std::vector<uint8_t> compressed(length);
        compress2(compressed.data(), &length, text().data(), TextSize, Z_DEFAULT_COMPRESSION);
        // compress2 replaced the worst-case bound in length with the actual size; untrimmed, the
        // padding would reach the decoder and inflate the ratio.
        compressed.resize(length);
        return compressed;
    }();
    runMethod(state, decompressZlib, stream);
}

} // namespace

BENCHMARK(BM_ExplodeBinaryLiterals)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExplodeCodedLiterals)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
