// Huffman and ADPCM decoding throughput on 1 MiB, against zlib's inflate of the same original
// bytes as the yardstick, in the same run. Each input is coded twice: as one stream, and as
// 4096-byte sectors coded one by one, the way an archive member is stored.

#include "compress/adpcm.h"
#include "compress/decompress.h"
#include "compress/huffman.h"
#include "tests/support/adpcm_encoder.h"
#include "tests/support/huffman_encoder.h"
#include "tests/support/sector_compressor.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>
#include <zlib.h>

namespace {

using namespace tolvane;
using Bytes = std::vector<uint8_t>;
using Encoder = std::function<Bytes(std::span<const uint8_t>)>;

constexpr size_t InputSize = 1u << 20;
constexpr size_t SectorSize = 4096;
constexpr uint8_t TextSelector = 2; // the fixed table shaped for text

const Bytes& text() {
    static const Bytes sample = test::sampleText(InputSize);
    return sample;
}

// 16-bit mono samples of a sound-like signal: two tones under a slow swell.
const Bytes& sound() {
    static const Bytes samples = [] {
        Bytes bytes;
        for (size_t i = 0; i < InputSize / 2; ++i) {
            const double t = static_cast<double>(i);
            const double swell = 0.6 + 0.4 * std::sin(t * 0.00021);
            const auto sample = static_cast<int16_t>(
                swell * (std::sin(t * 0.031) * 12000 + std::sin(t * 0.0043) * 6000));
            bytes.push_back(static_cast<uint8_t>(sample));
            bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(sample) >> 8));
        }
        return bytes;
    }();
    return samples;
}

Bytes zlibStream(std::span<const uint8_t> data) {
    uLongf length = compressBound(static_cast<uLong>(data.size()));
    Bytes stream(length);
    compress2(stream.data(), &length, data.data(), static_cast<uLong>(data.size()),
              Z_DEFAULT_COMPRESSION);
    stream.resize(length);
    return stream;
}

// The original cut into pieces of sectorSize bytes, each coded on its own.
std::vector<Bytes> encodePieces(const Bytes& original, size_t sectorSize, const Encoder& encode) {
    std::vector<Bytes> pieces;
    for (size_t offset = 0; offset < original.size(); offset += sectorSize) {
        const size_t size = std::min(sectorSize, original.size() - offset);
        pieces.push_back(encode(std::span(original).subspan(offset, size)));
    }
    return pieces;
}

// Decodes every piece into its place of one output buffer per iteration; lossless methods
// must give the original back.
void runPieces(benchmark::State& state, const Bytes& original, size_t sectorSize,
               const Encoder& encode, MethodDecompress method, bool lossless) {
    const std::vector<Bytes> pieces = encodePieces(original, sectorSize, encode);
    Bytes out(original.size());
    size_t produced = 0;
    for (auto _ : state) {
        produced = 0;
        for (const Bytes& piece : pieces) {
            uint32_t length = static_cast<uint32_t>(std::min(sectorSize, out.size() - produced));
            method(out.data() + produced, &length, piece.data(),
                   static_cast<uint32_t>(piece.size()));
            produced += length;
        }
        benchmark::DoNotOptimize(out.data());
    }
    if (produced != original.size() || (lossless && out != original)) {
        state.SkipWithError("decoded bytes differ from the original");
    }
    size_t codedSize = 0;
    for (const Bytes& piece : pieces) {
        codedSize += piece.size();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * original.size()));
    state.counters["ratio"] = static_cast<double>(codedSize) / static_cast<double>(original.size());
}

Encoder huffmanEncoder(uint8_t selector) {
    return
        [selector](std::span<const uint8_t> data) { return test::encodeHuffman(data, selector); };
}

Bytes adpcmMono(std::span<const uint8_t> data) {
    return test::encodeAdpcm(data, 1);
}

// The pieces are whole sectors (range 0) or the whole input as one stream (range 1).
size_t pieceSize(const benchmark::State& state) {
    return state.range(0) == 0 ? SectorSize : InputSize;
}

void BM_HuffmanAdaptiveText(benchmark::State& state) {
    runPieces(state, text(), pieceSize(state), huffmanEncoder(0), decompressHuffman, true);
}

void BM_HuffmanFixedText(benchmark::State& state) {
    runPieces(state, text(), pieceSize(state), huffmanEncoder(TextSelector), decompressHuffman,
              true);
}

void BM_InflateText(benchmark::State& state) {
    runPieces(state, text(), pieceSize(state), zlibStream, decompressZlib, true);
}

void BM_AdpcmMonoSound(benchmark::State& state) {
    // A sector of 4096 sample bytes codes to about half as many bytes.
    runPieces(state, sound(), pieceSize(state), adpcmMono, decompressAdpcmMono, false);
}

void BM_InflateSound(benchmark::State& state) {
    runPieces(state, sound(), pieceSize(state), zlibStream, decompressZlib, true);
}

BENCHMARK(BM_HuffmanAdaptiveText)->ArgName("whole")->Arg(0)->Arg(1);
BENCHMARK(BM_HuffmanFixedText)->ArgName("whole")->Arg(0)->Arg(1);
BENCHMARK(BM_InflateText)->ArgName("whole")->Arg(0)->Arg(1);
BENCHMARK(BM_AdpcmMonoSound)->ArgName("whole")->Arg(0)->Arg(1);
BENCHMARK(BM_InflateSound)->ArgName("whole")->Arg(0)->Arg(1);

} // namespace

BENCHMARK_MAIN();
