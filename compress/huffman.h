#pragma once

#include <array>
#include <cstdint>

namespace tolvane {

// Decodes one Huffman-coded sector (mask bit 0x01): an 8-bit selector followed by codes that
// end with the EndOfStream code. *outLength: capacity on entry, bytes written on return.
// There is no failure result; bad input yields a short output:
// - a capacity of 0 writes nothing and reads nothing;
// - a selector above 8 (no weight table) writes nothing;
// - input that ends before EndOfStream stops the output at the last code held whole;
// - a full output stops decoding, the rest of the input is ignored;
// - a stream that would need more nodes than a tree can hold stops with what it wrote.
// Never reads at or past inLength, never writes past the capacity, allocates nothing.
void decompressHuffman(uint8_t* out, uint32_t* outLength, const uint8_t* in, uint32_t inLength);

// The tree of one stream, shared with the round-trip encoder of the tests: the encoder must
// build and update the very same tree as the decoder. Nothing else uses these.
namespace huffman {

// Decodes as decompressHuffman does, with the same contract and results, by walking the tree
// below one bit at a time and updating it by its rules alone. decompressHuffman keeps its own
// copy of the tree laid out for table-driven decoding; the tests and the fuzz target compare
// the two on every input they try.
void decompressHuffmanByWalking(uint8_t* out, uint32_t* outLength, const uint8_t* in,
                                uint32_t inLength);

inline constexpr uint32_t ByteSymbols = 256;
inline constexpr uint32_t EndOfStream = 256; // decoding stops; nothing is written
inline constexpr uint32_t NewLiteral = 257;  // the next 8 bits are a byte added to the tree
inline constexpr uint32_t SymbolCount = 258;
inline constexpr uint32_t MaxNodes = 515; // 258 leaves and the 257 inner nodes joining them
inline constexpr uint32_t SelectorCount = 9;
inline constexpr uint16_t NoNode = 0xFFFF;

struct HuffmanNode {
    uint32_t weight; // occurrences so far; the weight order is sorted by it
    uint16_t symbol; // 0 to 257, meaningful for leaves only
    uint16_t parent; // NoNode for the root
    // children[0] is the first child, reached by bit 0; children[1] is always its successor
    // in the weight order, reached by bit 1, kept here so that a level of a walk takes one
    // look-up. NoNode for a leaf.
    std::array<uint16_t, 2> children;
    uint16_t prev; // neighbours in the weight order, NoNode at its ends
    uint16_t next;
};

struct HuffmanTree {
    std::array<HuffmanNode, MaxNodes> nodes;  // taken in turn, never returned
    uint32_t nodeCount;                       // nodes taken from the pool
    uint16_t first;                           // lowest end of the weight order
    uint16_t root;                            // highest end of the weight order
    std::array<uint16_t, SymbolCount> leaves; // symbol -> its current leaf, or NoNode
    bool adaptive;                            // selector 0: every decoded byte gains weight
};

// Builds the initial tree of a selector. Returns false, leaving the tree unusable, for a
// selector above 8.
bool buildTree(HuffmanTree& tree, uint32_t selector);

// Splits the lowest-weight leaf in two to give the byte value its own leaf. Returns false,
// changing nothing, when the pool has no room for the two new leaves.
bool insertLiteral(HuffmanTree& tree, uint8_t value);

// Adds 1 to the weight of a node and its ancestors, exchanging nodes to keep the weight order.
void incrementWeights(HuffmanTree& tree, uint16_t node);

} // namespace huffman
} // namespace tolvane
