#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tolvane::test {

// How the encoder writes a byte value that already has a leaf.
enum class HuffmanEscape {
    Missing, // only bytes without a leaf go through NewLiteral, as an archive writer does
    Always,  // every byte goes through NewLiteral, which grows the tree until it is full
};

// Codes data as one Huffman stream for the decoder of mask bit 0x01: the selector byte (0 to
// 8), the codes of data, then EndOfStream. It builds and updates the decoder's own tree, so a
// faithful decoder gives data back. With HuffmanEscape::Always the stream ends after the
// NewLiteral that no longer fits the tree, without EndOfStream.
std::vector<uint8_t> encodeHuffman(std::span<const uint8_t> data, uint8_t selector,
                                   HuffmanEscape escape = HuffmanEscape::Missing);

} // namespace tolvane::test
