/*
 * Turns plain bytes into compressed archive sectors for tests and makes the reproducible contents
 * to put in them. compressSector checks the mask against a table of mask bits and functions, then
 * walks the same table from the top, handing each chosen method the output of the one before. The
 * small wrappers share one signature so that the table can hold them, though only the implode one
 * reads the settings. Text and noise come from a generator seeded per call, so no state lasts
 * between calls.
 */
#include "tests/support/sector_compressor.h"

#include "tests/support/adpcm_encoder.h"
#include "tests/support/huffman_encoder.h"

#include <array>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>
#include <zlib.h>

namespace tolvane::test {

namespace {

std::vector<uint8_t> compressZlib(std::span<const uint8_t> data, const ImplodeSettings&) {
    uLongf length = compressBound(static_cast<uLong>(data.size()));
    // compressBound gives the worst-case size, so compress2 cannot run out of room even when the
    // data grows. length goes in as the capacity and comes back as the bytes written, hence the
    // resize below.
    std::vector<uint8_t> stream(length);
    if (compress2(stream.data(), &length, data.data(), static_cast<uLong>(data.size()),
                  Z_BEST_COMPRESSION) != Z_OK) {
        throw std::runtime_error("compress2 failed");
    }
    stream.resize(length);
    return stream;
}

std::vector<uint8_t> compressImplode(std::span<const uint8_t> data,
                                     const ImplodeSettings& settings) {
    return implodeStream(data, settings.literals, settings.dictionaryBits);
}

std::vector<uint8_t> compressAdpcmMono(std::span<const uint8_t> data, const ImplodeSettings&) {
    return encodeAdpcm(data, 1);
}

std::vector<uint8_t> compressAdpcmStereo(std::span<const uint8_t> data, const ImplodeSettings&) {
    return encodeAdpcm(data, 2);
}

std::vector<uint8_t> compressHuffman(std::span<const uint8_t> data, const ImplodeSettings&) {
    return encodeHuffman(data, 0);
}

struct CompressMethod {
    uint8_t maskBit;
    std::vector<uint8_t> (*compress)(std::span<const uint8_t>, const ImplodeSettings&);
};

// Compression order: first row first.
constexpr std::array<CompressMethod, 5> compressMethods{{
    {0x40, compressAdpcmMono},
    {0x80, compressAdpcmStereo},
    {0x01, compressHuffman},
    {0x02, compressZlib},
    {0x08, compressImplode},
}};

std::string hexBit(uint32_t bit) {
    // Room for "0x", two digits and the terminator; the bits passed in are at most 0x80.
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), "0x%02X", bit);
    return text.data();
}

} // namespace

std::vector<uint8_t> compressSector(uint8_t mask, std::span<const uint8_t> data,
                                    ImplodeSettings implode) {
    // The five rows together give 0xCB, which leaves 0x04, 0x10 and 0x20 to be refused before any
    // method runs.
    uint32_t known = 0;
    for (const CompressMethod& method : compressMethods) {
        known |= method.maskBit;
    }
    // bit is wider than the mask on purpose: a uint8_t would wrap from 0x80 to 0 and the loop
    // would not end. The lowest unknown bit is the one reported, 0x04 for a mask of 0x14.
    for (uint32_t bit = 1; bit < 0x100; bit <<= 1) {
        if ((mask & bit) != 0 && (known & bit) == 0) {
            throw std::invalid_argument("mask bit " + hexBit(bit) + " names no method");
        }
    }
    std::vector<uint8_t> payload(data.begin(), data.end());
    // Mask 0x41 runs ADPCM first and Huffman on its result, so a reader has to undo them in the
    // reverse order. Mask 0 runs nothing and leaves the data as it is behind a zero byte.
    for (const CompressMethod& method : compressMethods) {
        if ((mask & method.maskBit) == 0) {
            continue;
        }
        payload = method.compress(payload, implode);
    }
    payload.insert(payload.begin(), mask);
    return payload;
}

std::vector<uint8_t> sampleText(size_t size, uint32_t seed) {
    static constexpr std::array<const char*, 32> Words{
        "the",    "map",   "of",     "a",      "players", "gold",   "lumber", "north",
        "south",  "east",  "west",   "forest", "river",   "castle", "tower",  "orc",
        "human",  "elf",   "undead", "night",  "hero",    "units",  "start",  "location",
        "island", "mines", "random", "team",   "victory", "lost",   "and",    "with"};
    static constexpr std::array<const char*, 8> Separators{" ",  " ",  " ",     " ",
                                                           ", ", ". ", ".\r\n", " - "};
    std::mt19937 generator(seed);
    std::string text;
    while (text.size() < size) {
        // The output of mt19937 is fixed by the C++ standard while that of the distributions is
        // not, so plain remainders keep the text the same with every standard library.
        text += Words[generator() % Words.size()];
        text += Separators[generator() % Separators.size()];
    }
    // The last word or separator may run past size, so the text is cut there; size 0 gives an
    // empty vector.
    return std::vector<uint8_t>(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(size));
}

std::vector<uint8_t> randomBytes(size_t size, uint32_t seed) {
    std::mt19937 generator(seed);
    std::vector<uint8_t> bytes(size);
    for (uint8_t& byte : bytes) {
        byte = static_cast<uint8_t>(generator() >> 24);
    }
    return bytes;
}

} // namespace tolvane::test
