#include "tests/support/huffman_encoder.h"

#include "compress/huffman.h"

#include <array>
#include <memory>

namespace tolvane::test {
namespace {

using namespace huffman;

// Writes bits least significant bit of each byte first.
class BitWriter {
  public:
    void put(uint32_t bits, uint32_t count) {
        for (uint32_t i = 0; i < count; ++i) {
            if (used_ == 0) {
                bytes_.push_back(0);
            }
            bytes_.back() |= static_cast<uint8_t>(((bits >> i) & 1) << used_);
            used_ = (used_ + 1) % 8;
        }
    }

    std::vector<uint8_t> take() { return std::move(bytes_); }

  private:
    std::vector<uint8_t> bytes_;
    uint32_t used_ = 0; // bits used in the last byte, 0 when it is full
};

// Writes the code of a symbol: the branches from the root down to its leaf.
void putCode(const HuffmanTree& tree, uint32_t symbol, BitWriter& writer) {
    std::array<uint8_t, MaxNodes> branches; // leaf first; a path holds fewer nodes than the tree
    size_t depth = 0;
    for (uint16_t node = tree.leaves[symbol]; tree.nodes[node].parent != NoNode;
         node = tree.nodes[node].parent) {
        branches[depth++] = tree.nodes[tree.nodes[node].parent].children[0] == node ? 0 : 1;
    }
    while (depth > 0) {
        writer.put(branches[--depth], 1);
    }
}

} // namespace

std::vector<uint8_t> encodeHuffman(std::span<const uint8_t> data, uint8_t selector,
                                   HuffmanEscape escape) {
    BitWriter writer;
    writer.put(selector, 8);
    auto tree = std::make_unique<HuffmanTree>();
    if (!buildTree(*tree, selector)) {
        return writer.take();
    }
    for (uint8_t value : data) {
        if (escape == HuffmanEscape::Always || tree->leaves[value] == NoNode) {
            putCode(*tree, NewLiteral, writer);
            writer.put(value, 8);
            if (!insertLiteral(*tree, value)) {
                return writer.take();
            }
            if (!tree->adaptive) {
                incrementWeights(*tree, tree->leaves[value]);
            }
        } else {
            putCode(*tree, value, writer);
        }
        if (tree->adaptive) {
            incrementWeights(*tree, tree->leaves[value]);
        }
    }
    putCode(*tree, EndOfStream, writer);
    return writer.take();
}

} // namespace tolvane::test
