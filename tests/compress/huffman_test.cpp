#include "compress/huffman.h"
#include "tests/support/hex_bytes.h"
#include "tests/support/huffman_encoder.h"
#include "tests/support/sector_compressor.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace tolvane {
namespace {

using Bytes = std::vector<uint8_t>;
using test::encodeHuffman;
using test::fromHex;
using test::HuffmanEscape;

using Decoder = void (*)(uint8_t*, uint32_t*, const uint8_t*, uint32_t);

// Decodes from and into buffers of exactly the given sizes, so that the sanitizer sees any
// access past either end.
Bytes decode(const Bytes& stream, uint32_t capacity, Decoder decoder = decompressHuffman) {
    const auto in = std::make_unique<uint8_t[]>(stream.size());
    std::copy(stream.begin(), stream.end(), in.get());
    const auto out = std::make_unique<uint8_t[]>(capacity);
    uint32_t length = capacity;
    decoder(out.get(), &length, in.get(), static_cast<uint32_t>(stream.size()));
    EXPECT_LE(length, capacity);
    return Bytes(out.get(), out.get() + std::min(length, capacity));
}

Bytes decodeByWalking(const Bytes& stream, uint32_t capacity) {
    return decode(stream, capacity, huffman::decompressHuffmanByWalking);
}

struct VectorRow {
    const char* name;
    std::string streamHex;
    uint32_t capacity;
    std::string expectedHex;
};

TEST(Huffman, DecodesTheFormatVectors) {
    const VectorRow rows[] = {
        {"selector 0, then EndOfStream", "00 04", 16, ""},
        {"byte 0x00 from the initial tree", "00 09", 16, "00"},
        {"byte 0x41 escaped with NewLiteral", "00 08 32", 16, "41"},
        {"escaped once, then coded from the adapted tree", "00 08 12 06", 16, "41 41 41"},
        {"fixed tree of selector 6", "06 65 0A", 16, "41"},
        {"output full before EndOfStream", "00 08 12 06", 2, "41 41"},
        {"capacity 0", "00 09", 0, ""},
        // NewLiteral escapes 0x00, which has a leaf already: the code that follows is
        // EndOfStream only in the tree where 0x00's new leaf took the weight.
        {"second leaf for a byte already in the tree", "00 00 30", 16, "00"},
        {"selector 9 has no table", "09 09", 16, ""},
        {"selector 255 has no table", "FF 09", 16, ""},
        {"empty input", "", 16, ""},
        {"input ends inside the selector", "00", 16, ""},
        {"input ends inside an escaped byte", "00 08", 16, ""},
        // The third 0x41 ends on the last bit; the next code would need bits past the input.
        {"input ends before EndOfStream", "00 08 12", 16, "41 41 41"},
    };
    for (const VectorRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(decode(fromHex(row.streamHex), row.capacity), fromHex(row.expectedHex));
        EXPECT_EQ(decodeByWalking(fromHex(row.streamHex), row.capacity), fromHex(row.expectedHex));
    }
}

TEST(Huffman, CapacityZeroReadsNothing) {
    uint8_t out = 0xAA;
    uint32_t length = 0;
    decompressHuffman(&out, &length, nullptr, 100);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(out, 0xAA);
}

TEST(Huffman, StopsCleanlyWhenTheTreeIsFull) {
    const Bytes data = test::randomBytes(400, 7);
    // Selector 0 starts with 7 nodes; each escape takes 2 of the 515, so 254 bytes fit.
    EXPECT_EQ(decode(encodeHuffman(data, 0, HuffmanEscape::Always), 1000),
              Bytes(data.begin(), data.begin() + 254));
    // Selector 1 gives every byte value a leaf: its tree holds all 515 nodes at once.
    EXPECT_EQ(decode(encodeHuffman(data, 1, HuffmanEscape::Always), 1000), Bytes{});
}

// A second decoder written straight from the tree rules, with the weight order as a plain
// vector and no cache: the decoder must agree with it on any input.
class ReferenceDecoder {
  public:
    explicit ReferenceDecoder(const Bytes& stream) : stream_(stream) {}

    Bytes decode(size_t capacity) {
        Bytes out;
        if (capacity == 0) {
            return out;
        }
        const uint32_t selector = takeByte();
        if (exhausted_ || !build(selector)) {
            return out;
        }
        for (;;) {
            uint32_t symbol = decodeSymbol();
            if (symbol == huffman::NewLiteral) {
                const uint32_t value = takeByte();
                if (exhausted_ || nodes_.size() + 2 > huffman::MaxNodes) {
                    break;
                }
                insertLiteral(value);
                if (!adaptive_) {
                    increment(leaves_[value]);
                }
                symbol = value;
            }
            if (symbol == huffman::EndOfStream || exhausted_) {
                break;
            }
            out.push_back(static_cast<uint8_t>(symbol));
            if (out.size() == capacity) {
                break;
            }
            if (adaptive_) {
                increment(leaves_[symbol]);
            }
        }
        return out;
    }

  private:
    struct Node {
        uint32_t weight;
        uint32_t symbol;
        int parent;
        int firstChild;
    };

    uint32_t takeBit() {
        if (bitPosition_ >= stream_.size() * 8) {
            exhausted_ = true;
            return 0;
        }
        const uint32_t bit = (stream_[bitPosition_ / 8] >> (bitPosition_ % 8)) & 1;
        ++bitPosition_;
        return bit;
    }

    uint32_t takeByte() {
        uint32_t value = 0;
        for (uint32_t i = 0; i < 8; ++i) {
            value |= takeBit() << i;
        }
        return value;
    }

    int newNode(uint32_t symbol, uint32_t weight, int parent) {
        nodes_.push_back({weight, symbol, parent, -1});
        return static_cast<int>(nodes_.size()) - 1;
    }

    size_t positionOf(int node) const {
        return static_cast<size_t>(std::find(order_.begin(), order_.end(), node) - order_.begin());
    }

    // Index of the first node from `from` on weighing at least `weight`; order_.size() if none.
    size_t firstAtLeast(size_t from, uint32_t weight) const {
        while (from < order_.size() && nodes_[order_[from]].weight < weight) {
            ++from;
        }
        return from;
    }

    void place(int node, size_t from, uint32_t& max) {
        const uint32_t weight = nodes_[node].weight;
        if (weight >= max) {
            order_.push_back(node);
            max = weight;
        } else {
            order_.insert(order_.begin() + static_cast<long>(firstAtLeast(from, weight)), node);
        }
    }

    // The initial weights are read from a tree the decoder's own builder made.
    bool build(uint32_t selector) {
        auto initial = std::make_unique<huffman::HuffmanTree>();
        if (!huffman::buildTree(*initial, selector)) {
            return false;
        }
        leaves_.fill(-1);
        uint32_t max = 0;
        for (uint32_t value = 0; value < huffman::ByteSymbols; ++value) {
            if (initial->leaves[value] != huffman::NoNode) {
                leaves_[value] = newNode(value, initial->nodes[initial->leaves[value]].weight, -1);
                place(leaves_[value], 0, max);
            }
        }
        for (uint32_t symbol : {huffman::EndOfStream, huffman::NewLiteral}) {
            leaves_[symbol] = newNode(symbol, 1, -1);
            order_.insert(order_.begin(), leaves_[symbol]);
        }
        for (size_t p = 0; p + 1 < order_.size(); p += 2) {
            const int first = order_[p];
            const int second = order_[p + 1];
            const int inner = newNode(0, nodes_[first].weight + nodes_[second].weight, -1);
            nodes_[inner].firstChild = first;
            nodes_[first].parent = inner;
            nodes_[second].parent = inner;
            place(inner, p + 2, max);
        }
        adaptive_ = selector == 0;
        return true;
    }

    void increment(int node) {
        for (int n = node; n != -1; n = nodes_[n].parent) {
            const uint32_t weight = ++nodes_[n].weight;
            const size_t i = positionOf(n);
            size_t j = i;
            while (j + 1 < order_.size() && nodes_[order_[j + 1]].weight < weight) {
                ++j;
            }
            if (j == i) {
                continue;
            }
            const int m = order_[j];
            const int parentN = nodes_[n].parent;
            const int parentM = nodes_[m].parent;
            const bool mWasFirst = parentM != -1 && nodes_[parentM].firstChild == m;
            if (parentN != -1 && nodes_[parentN].firstChild == n) {
                nodes_[parentN].firstChild = m;
            }
            if (mWasFirst) {
                nodes_[parentM].firstChild = n;
            }
            nodes_[n].parent = parentM;
            nodes_[m].parent = parentN;
            std::swap(order_[i], order_[j]);
        }
    }

    void insertLiteral(uint32_t value) {
        const int split = order_.front();
        const int moved = newNode(nodes_[split].symbol, nodes_[split].weight, split);
        order_.insert(order_.begin(), moved);
        leaves_[nodes_[moved].symbol] = moved;
        const int added = newNode(value, 0, split);
        order_.insert(order_.begin(), added);
        leaves_[value] = added;
        nodes_[split].firstChild = added;
        increment(added);
    }

    uint32_t decodeSymbol() {
        int node = order_.back();
        while (nodes_[node].firstChild != -1) {
            const int child = nodes_[node].firstChild;
            node = takeBit() != 0 ? order_[positionOf(child) + 1] : child;
        }
        return nodes_[node].symbol;
    }

    const Bytes& stream_;
    size_t bitPosition_ = 0;
    bool exhausted_ = false;
    std::vector<Node> nodes_;
    std::vector<int> order_; // node indices in weight order; the root is last
    std::array<int, huffman::SymbolCount> leaves_{};
    bool adaptive_ = false;
};

TEST(Huffman, AgreesWithTheReferenceOnArbitraryInput) {
    std::mt19937 generator(11);
    for (uint32_t selector = 0; selector < huffman::SelectorCount; ++selector) {
        SCOPED_TRACE("selector " + std::to_string(selector));
        for (int round = 0; round < 24; ++round) {
            // Random bits, then a real stream with a few bits flipped.
            Bytes stream = test::randomBytes(1 + generator() % 500, generator());
            stream[0] = static_cast<uint8_t>(selector);
            Bytes damaged = encodeHuffman(test::sampleText(2000, round), selector);
            for (int flip = 0; flip < 3; ++flip) {
                damaged[1 + generator() % (damaged.size() - 1)] ^= 1u << (generator() % 8);
            }
            for (const Bytes* input : {&stream, &damaged}) {
                const uint32_t capacity = round % 4 == 0 ? generator() % 200 : 8192;
                ASSERT_EQ(decode(*input, capacity), ReferenceDecoder(*input).decode(capacity))
                    << "round " << round << ", capacity " << capacity;
            }
        }
    }
}

// Long adaptive streams reorder the tree near its root many times over, and streams where
// every byte is escaped hold several leaves for one byte value: damaged, they decode codes of
// stale leaves, which the fast paths of the decoder must treat as the tree rules do.
TEST(Huffman, AgreesWithTheReferenceOnLongDamagedAdaptiveStreams) {
    std::mt19937 generator(17);
    for (int round = 0; round < 8; ++round) {
        const Bytes text = test::sampleText(20000, 100 + round);
        const Bytes escaped = test::randomBytes(300, generator());
        for (Bytes stream :
             {encodeHuffman(text, 0), encodeHuffman(escaped, 0, HuffmanEscape::Always)}) {
            for (int flip = 0; flip < 12; ++flip) {
                stream[1 + generator() % (stream.size() - 1)] ^= 1u << (generator() % 8);
            }
            ASSERT_EQ(decode(stream, 30000), ReferenceDecoder(stream).decode(30000))
                << "round " << round << ", stream of " << stream.size() << " bytes";
        }
    }
}

// The table-driven decoder against the one that walks the tree bit by bit, on streams long
// enough to reorder an adaptive tree many times over: whole streams and sector-sized ones,
// bytes escaped once or every time, cut at every kind of capacity, and damaged.
TEST(Huffman, TableDrivenDecodingAgreesWithWalking) {
    std::mt19937 generator(23);
    const Bytes text = test::sampleText(64 * 1024, 9);
    const Bytes random = test::randomBytes(8 * 1024, 13);
    for (uint8_t selector = 0; selector < huffman::SelectorCount; ++selector) {
        SCOPED_TRACE("selector " + std::to_string(selector));
        std::vector<Bytes> streams = {
            encodeHuffman(text, selector),
            encodeHuffman(Bytes(text.begin(), text.begin() + 4096), selector),
            encodeHuffman(random, selector),
            encodeHuffman(Bytes(random.begin(), random.begin() + 600), selector,
                          HuffmanEscape::Always),
            test::randomBytes(4096, generator()),
        };
        streams.back()[0] = selector;
        for (size_t i = 0, count = streams.size(); i < count; ++i) {
            Bytes damaged = streams[i];
            for (int flip = 0; flip < 8; ++flip) {
                damaged[1 + generator() % (damaged.size() - 1)] ^= 1u << (generator() % 8);
            }
            streams.push_back(damaged);
        }
        for (const Bytes& stream : streams) {
            for (const uint32_t capacity : {1u, 77u, 4096u, 100000u}) {
                const Bytes walked = decodeByWalking(stream, capacity);
                ASSERT_EQ(decode(stream, capacity), walked)
                    << "stream of " << stream.size() << " bytes, capacity " << capacity;
            }
        }
    }
}

TEST(Huffman, RoundTripsTextAndRandomBytesUnderEverySelector) {
    const Bytes text = test::sampleText(100 * 1024, 3);
    const Bytes random = test::randomBytes(100 * 1024, 5);
    for (uint8_t selector = 0; selector < huffman::SelectorCount; ++selector) {
        SCOPED_TRACE("selector " + std::to_string(selector));
        const Bytes codedText = encodeHuffman(text, selector);
        EXPECT_EQ(decode(codedText, static_cast<uint32_t>(text.size())), text);
        EXPECT_EQ(decode(codedText, static_cast<uint32_t>(text.size()) + 100), text);
        EXPECT_EQ(decode(encodeHuffman(random, selector), static_cast<uint32_t>(random.size())),
                  random);
    }
    // The adaptive code learns the text: it must end up well below 8 bits a byte.
    EXPECT_LT(encodeHuffman(text, 0).size(), text.size() * 3 / 4);
}

} // namespace
} // namespace tolvane
