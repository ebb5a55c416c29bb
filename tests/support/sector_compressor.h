#pragma once

#include "tests/support/implode_encoder.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tolvane::test {

// How the implode method (mask bit 0x08) codes its stream.
struct ImplodeSettings {
    ImplodeLiterals literals = ImplodeLiterals::Binary;
    int dictionaryBits = 6;
};

// A compressed sector: the mask byte, then data passed through the mask's methods in the order
// an archive writer applies them (0x40, 0x80, 0x01, 0x02, 0x08). zlib goes through compress2,
// implode through implodeStream, Huffman through encodeHuffman with the adaptive selector 0,
// ADPCM through encodeAdpcm. The result is kept even when it is not shorter than data.
// Throws std::invalid_argument naming the bit for a bit that names no method (0x04, 0x10,
// 0x20).
std::vector<uint8_t> compressSector(uint8_t mask, std::span<const uint8_t> data,
                                    ImplodeSettings implode = {});

// Deterministic English-like text of `size` bytes (words, punctuation, line breaks), the kind
// of content the implode and zlib methods meet in map files; the same seed gives the same text.
std::vector<uint8_t> sampleText(size_t size, uint32_t seed = 1);

// Deterministic bytes with no structure, which no method can shrink.
std::vector<uint8_t> randomBytes(size_t size, uint32_t seed = 1);

} // namespace tolvane::test
