#include "compress/huffman.h"

#include "platform/hex_digits.h"
#include "platform/little_endian.h"

#include <algorithm>
#include <bit>
#include <initializer_list>
#include <string_view>

// Format notes.
//
// The coder works over 258 symbols: the 256 byte values, EndOfStream and NewLiteral. Its tree
// keeps every node in one "weight order", a list sorted by ascending weight whose last node is
// the root; the two children of an inner node are neighbours in it (first child, then its
// successor), bit 0 leading to the first child and bit 1 to the other. A stream starts with an
// 8-bit selector naming one of nine weight tables; the initial tree holds the bytes whose
// weight is not 0, plus EndOfStream and NewLiteral with weight 1, paired up lowest first.
// Selector 0 is adaptive: every decoded byte raises its leaf's weight and the tree reorders
// itself. The other selectors keep their tree fixed except when NewLiteral escapes a byte
// that has no leaf: the lowest leaf is then split in two to give the byte its own leaf.
// Ties decide every later code, so equal weights follow exact rules: while the tree is built
// a node reaching the running maximum goes behind its equals, any other node in front of
// them; while it is updated a node moves behind every node lighter than its new weight.
//
// Bits are taken from each byte least significant bit first, and fields of several bits are
// assembled least significant bit first too.

namespace tolvane {
namespace huffman {
namespace {

using WeightTable = std::array<uint8_t, ByteSymbols>; // byte value -> initial weight, 0 = absent

// Consecutive weights from firstByte on, as two-digit hex numbers separated by one space.
struct WeightRun {
    uint8_t firstByte;
    std::string_view weights;
};

constexpr WeightTable makeWeightTable(std::initializer_list<WeightRun> runs) {
    WeightTable table{};
    for (const WeightRun& run : runs) {
        size_t byte = run.firstByte;
        for (size_t i = 0; i + 1 < run.weights.size(); i += 3) {
            table.at(byte++) = static_cast<uint8_t>(hexDigitValue(run.weights[i]) * 16 +
                                                    hexDigitValue(run.weights[i + 1]));
        }
    }
    return table;
}

// The nine initial weight tables, indexed by selector.
constexpr std::array<WeightTable, SelectorCount> WeightTables = {
    makeWeightTable({{0x00, "0A"}, {0xFF, "02"}}),
    makeWeightTable({
        {0x00, "54 16 16 0D 0C 08 06 05 06 05 06 03 04 04 03 05 0E 0B 14 13 13 09 0B 06 05 04 "
               "03 02 03 02 02 02"},
        {0x20, "0D 07 09 06 06 04 03 02 04 03 03 03 03 03 02 02 09 06 04 04 04 04 03 02 03 02 "
               "02 02 02 03 02 04"},
        {0x40, "08 03 04 07 09 05 03 03 03 03 02 02 02 03 02 02 03 02 02 02 02 02 02 02 02 01 "
               "01 01 02 01 02 02"},
        {0x60, "06 0A 08 08 06 07 04 03 04 04 02 02 04 02 03 03 04 03 07 07 09 06 04 03 03 02 "
               "01 02 02 02 02 02"},
        {0x80, "0A 02 02 03 02 02 01 01 02 02 02 06 03 05 02 03 02 01 01 01 01 01 01 01 01 01 "
               "01 02 03 01 01 01"},
        {0xA0, "02 01 01 01 01 01 01 02 04 04 04 07 09 08 0C 02 01 01 01 01 01 01 01 01 01 01 "
               "01 01 02 01 01 03"},
        {0xC0, "04 01 02 04 05 01 01 01 01 01 01 01 02 01 01 01 04 01 01 01 01 01 02 01 01 01 "
               "01 01 01 01 01 01"},
        {0xE0, "02 01 01 01 01 01 01 01 03 01 01 01 01 01 01 01 02 01 01 01 01 01 01 02 02 01 "
               "01 02 02 02 06 4B"},
    }),
    makeWeightTable({
        {0x09, "03 27 00 00 23"},
        {0x20, "FF 01 01 01 01 01 01 01 02 02 01 01 06 0E 10 04 06 08 05 04 04 03 03 02 02 03 "
               "03 01 01 02 01 01"},
        {0x40, "01 04 02 04 02 02 02 01 01 04 01 01 02 03 03 02 03 01 03 06 04 01 01 01 01 01 "
               "01 02 01 02 01 01"},
        {0x60, "01 29 07 16 12 40 0A 0A 11 25 01 03 17 10 26 2A 10 01 23 23 2F 10 06 07 02 09 "
               "01 01 01 01 01"},
    }),
    makeWeightTable({
        {0x00, "FF 0B 07 05 0B 02 02 02 06 02 02 01 04 02 01 03 09 01 01 01 03 04 01 01 02 01 "
               "01 01 02 01 01 01"},
        {0x20, "05 01 01 01 0D 01 01 01 01 01 01 01 01 01 01 01 02 01 01 03 01 01 01 01 01 01 "
               "01 02 01 01 01 01"},
        {0x40, "0A 04 02 01 06 03 02 01 01 01 01 01 03 01 01 01 05 02 03 04 03 03 03 02 01 01 "
               "01 02 01 02 03 03"},
        {0x60, "01 03 01 01 02 05 01 01 04 03 05 01 03 01 03 03 02 01 04 03 0A 06 01 01 01 01 "
               "01 01 01 01 01 01"},
        {0x80, "02 02 01 0A 02 05 01 01 02 07 02 17 01 05 01 01 0E 01 01 01 01 01 01 01 01 01 "
               "01 01 01 01 01 01"},
        {0xA0, "01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 "
               "01 01 01 01 01 01"},
        {0xC0, "06 02 01 04 05 01 01 02 01 01 01 01 02 01 01 01 01 01 01 01 01 01 01 01 01 01 "
               "01 01 01 01 01 01"},
        {0xE0, "01 01 01 01 01 01 01 01 07 01 01 02 01 01 01 01 02 01 01 01 01 01 01 01 02 01 "
               "01 01 01 01 01 11"},
    }),
    makeWeightTable({{0x00, "FF FB 98 9A 84 85 63 64 3E 3E 22 22 13 13 18 17"}}),
    makeWeightTable({
        {0x00, "FF F1 9D 9E 9A 9B 9A 97 93 93 8C 8E 86 88 80 82 7C 7C 72 73 69 6B 5F 60 55 56 "
               "4A 4B 40 41 37 37"},
        {0x20, "2F 2F 27 27 21 21 1B 1C 17 17 13 13 10 10 0D 0D 0B 0B 09 09 08 08 07 07 06 05 "
               "05 04 04 04 19 18"},
    }),
    makeWeightTable(
        {{0x00, "C3 CB F5 41 FF 7B F7 21"}, {0x40, "BF CC F2 40 FD 7C F7 22"}, {0x80, "7A 46"}}),
    makeWeightTable({{0x00, "C3 D9 EF 3D F9 7C E9 1E FD AB F1 2C FC 5B FE 17"},
                     {0x40, "BD D9 EC 3D F5 7D E8 1D FB AE F0 2C FB 5C FF 18"},
                     {0x80, "70 6C"}}),
    makeWeightTable({
        {0x00, "BA C5 DA 33 E3 6D D8 18 E5 94 DA 23 DF 4A D1 10 EE AF E4 2C EA 5A DE 15 F4 87 "
               "E9 21 F6 43 FC 12"},
        {0x40, "B0 C7 D8 33 E3 6B D6 18 E7 95 D8 23 DB 49 D0 11 E9 B2 E2 2B E8 5C DD 15 F1 87 "
               "E7 20 F7 44 FF 13"},
        {0x80, "5F 9E"},
    }),
};

bool isLeaf(const HuffmanTree& tree, uint16_t node) {
    return tree.nodes[node].children[0] == NoNode;
}

uint16_t takeNode(HuffmanTree& tree, uint32_t symbol, uint32_t weight) {
    const auto node = static_cast<uint16_t>(tree.nodeCount++);
    tree.nodes[node] = {weight, static_cast<uint16_t>(symbol), NoNode, {NoNode, NoNode}, NoNode,
                        NoNode};
    return node;
}

// Puts a node that is in no list just before successor, or at the end for NoNode.
void linkBefore(HuffmanTree& tree, uint16_t node, uint16_t successor) {
    const uint16_t predecessor = successor == NoNode ? tree.root : tree.nodes[successor].prev;
    tree.nodes[node].prev = predecessor;
    tree.nodes[node].next = successor;
    (predecessor == NoNode ? tree.first : tree.nodes[predecessor].next) = node;
    (successor == NoNode ? tree.root : tree.nodes[successor].prev) = node;
}

void unlink(HuffmanTree& tree, uint16_t node) {
    const uint16_t predecessor = tree.nodes[node].prev;
    const uint16_t successor = tree.nodes[node].next;
    (predecessor == NoNode ? tree.first : tree.nodes[predecessor].next) = successor;
    (successor == NoNode ? tree.root : tree.nodes[successor].prev) = predecessor;
}

// The first node from `from` on whose weight is at least `weight`, or NoNode.
uint16_t firstAtLeast(const HuffmanTree& tree, uint16_t from, uint32_t weight) {
    while (from != NoNode && tree.nodes[from].weight < weight) {
        from = tree.nodes[from].next;
    }
    return from;
}

// Places a node of the tree being built: behind everything when it reaches the running
// maximum, else in front of the first node from `from` on that weighs at least as much.
void placeWhileBuilding(HuffmanTree& tree, uint16_t node, uint16_t from, uint32_t& max) {
    const uint32_t weight = tree.nodes[node].weight;
    if (weight >= max) {
        linkBefore(tree, node, NoNode);
        max = weight;
    } else {
        linkBefore(tree, node, firstAtLeast(tree, from, weight));
    }
}

// The child slot of parent that holds child; null when child is the root.
uint16_t* childSlot(HuffmanTree& tree, uint16_t parent, uint16_t child) {
    if (parent == NoNode) {
        return nullptr;
    }
    std::array<uint16_t, 2>& children = tree.nodes[parent].children;
    return children[0] == child ? &children[0] : &children[1];
}

// Exchanges node n with node m, a later node of the weight order, in both the order and the
// tree: each takes the other's place, parent and child slot.
void exchangeNodes(HuffmanTree& tree, uint16_t n, uint16_t m) {
    HuffmanNode& nodeN = tree.nodes[n];
    HuffmanNode& nodeM = tree.nodes[m];
    const uint16_t parentN = nodeN.parent;
    const uint16_t parentM = nodeM.parent;
    uint16_t* slotN = childSlot(tree, parentN, n);
    uint16_t* slotM = childSlot(tree, parentM, m);
    if (slotN != nullptr) {
        *slotN = m;
    }
    if (slotM != nullptr) {
        *slotM = n;
    }
    nodeN.parent = parentM;
    nodeM.parent = parentN;

    const uint16_t afterN = nodeN.next;
    const uint16_t afterM = nodeM.next;
    unlink(tree, n);
    if (afterN != m) {
        unlink(tree, m);
        linkBefore(tree, m, afterN);
    }
    linkBefore(tree, n, afterM);
}

// Moves node n, whose successor has become lighter than it, behind every node lighter than it.
void moveBehindLighter(HuffmanTree& tree, uint16_t n) {
    const uint32_t weight = tree.nodes[n].weight;
    uint16_t m = tree.nodes[n].next;
    while (tree.nodes[m].next != NoNode && tree.nodes[tree.nodes[m].next].weight < weight) {
        m = tree.nodes[m].next;
    }
    exchangeNodes(tree, n, m);
}

// Adds 1 to the weight of one node. Returns true when its successor is now lighter, so that
// the node must move; most of the time the successor is heavier already.
bool gainsOnSuccessor(HuffmanTree& tree, uint16_t n) {
    const uint32_t weight = ++tree.nodes[n].weight;
    const uint16_t next = tree.nodes[n].next;
    return next != NoNode && tree.nodes[next].weight < weight;
}

} // namespace

bool buildTree(HuffmanTree& tree, uint32_t selector) {
    if (selector >= SelectorCount) {
        return false;
    }
    tree.nodeCount = 0;
    tree.first = NoNode;
    tree.root = NoNode;
    tree.leaves.fill(NoNode);

    uint32_t max = 0;
    const WeightTable& weights = WeightTables[selector];
    for (uint32_t value = 0; value < ByteSymbols; ++value) {
        if (weights[value] != 0) {
            tree.leaves[value] = takeNode(tree, value, weights[value]);
            placeWhileBuilding(tree, tree.leaves[value], tree.first, max);
        }
    }
    for (uint32_t symbol : {EndOfStream, NewLiteral}) {
        tree.leaves[symbol] = takeNode(tree, symbol, 1);
        linkBefore(tree, tree.leaves[symbol], tree.first);
    }

    // Pair the nodes lowest first; each new inner node joins the order behind its children.
    for (uint16_t p = tree.first; tree.nodes[p].next != NoNode;) {
        const uint16_t q = tree.nodes[p].next;
        const uint16_t inner = takeNode(tree, 0, tree.nodes[p].weight + tree.nodes[q].weight);
        tree.nodes[inner].children = {p, q};
        tree.nodes[p].parent = inner;
        tree.nodes[q].parent = inner;
        placeWhileBuilding(tree, inner, tree.nodes[q].next, max);
        p = tree.nodes[q].next;
    }

    tree.adaptive = selector == 0;
    return true;
}

bool insertLiteral(HuffmanTree& tree, uint8_t value) {
    if (tree.nodeCount + 2 > MaxNodes) {
        return false;
    }
    const uint16_t split = tree.first; // the lowest node, always a leaf
    const uint16_t moved = takeNode(tree, tree.nodes[split].symbol, tree.nodes[split].weight);
    tree.nodes[moved].parent = split;
    linkBefore(tree, moved, tree.first);
    tree.leaves[tree.nodes[moved].symbol] = moved;

    const uint16_t added = takeNode(tree, value, 0);
    tree.nodes[added].parent = split;
    linkBefore(tree, added, tree.first);
    tree.leaves[value] = added;

    tree.nodes[split].children = {added, moved};
    incrementWeights(tree, added);
    return true;
}

void incrementWeights(HuffmanTree& tree, uint16_t node) {
    for (uint16_t n = node; n != NoNode; n = tree.nodes[n].parent) {
        if (gainsOnSuccessor(tree, n)) [[unlikely]] {
            moveBehindLighter(tree, n);
        }
    }
}

} // namespace huffman

namespace {

using namespace huffman;

// Reads the stream's bits, least significant bit of each byte first. Invariant: never fetches
// a byte at or past inLength. Bytes beyond the input read as 0 but are counted, so that
// overrun() tells when the bits taken so far run past the input.
struct BitReader {
    const uint8_t* in; // the stream
    uint32_t inLength; // its length in bytes
    uint64_t position; // bytes fetched so far, those beyond inLength included
    uint64_t pending;  // bits fetched but not taken, next bit in bit 0
    uint32_t count;    // number of pending bits, at most 64

    // Fetches whole bytes until at least 56 bits are pending: eight at once while they all
    // lie inside the input, one at a time near its end.
    void refill() {
        if (position + sizeof(uint64_t) <= inLength) {
            const uint8_t* next = in + position;
            const uint64_t word = readLE32(next) | uint64_t{readLE32(next + 4)} << 32;
            pending |= word << count;
            position += (63 - count) / 8;
            count |= 56;
            return;
        }
        while (count <= 56) {
            const uint64_t byte = position < inLength ? in[position] : 0;
            ++position;
            pending |= byte << count;
            count += 8;
        }
    }

    // The next `bits` bits (at most 56), not consumed.
    uint64_t peek(uint32_t bits) {
        if (count < bits) {
            refill();
        }
        return pending & ((uint64_t{1} << bits) - 1);
    }

    // Consumes bits just looked at with peek.
    void skip(uint32_t bits) {
        pending >>= bits;
        count -= bits;
    }

    uint32_t take(uint32_t bits) {
        const auto value = static_cast<uint32_t>(peek(bits));
        skip(bits);
        return value;
    }

    bool overrun() const {
        return position > inLength && position * 8 - count > uint64_t{inLength} * 8;
    }
};

BitReader readerOver(const uint8_t* in, uint32_t inLength) {
    return BitReader{in, inLength, 0, 0, 0};
}

// The selector's tree, or false when the input is empty or names no table.
bool startStream(HuffmanTree& tree, BitReader& reader) {
    const uint32_t selector = reader.take(8);
    return !reader.overrun() && buildTree(tree, selector);
}

uint32_t decodeByWalking(uint8_t* out, uint32_t capacity, BitReader& reader) {
    HuffmanTree tree;
    if (capacity == 0 || !startStream(tree, reader)) {
        return 0;
    }
    uint32_t written = 0;
    for (;;) {
        uint16_t node = tree.root;
        while (!isLeaf(tree, node)) {
            node = tree.nodes[node].children[reader.take(1)];
        }
        uint32_t symbol = tree.nodes[node].symbol;
        if (symbol == NewLiteral) {
            const auto value = static_cast<uint8_t>(reader.take(8));
            if (!insertLiteral(tree, value)) {
                break;
            }
            if (!tree.adaptive) {
                incrementWeights(tree, tree.leaves[value]);
            }
            symbol = value;
        }
        if (symbol == EndOfStream || reader.overrun()) {
            break;
        }
        out[written++] = static_cast<uint8_t>(symbol);
        if (written == capacity) {
            break;
        }
        if (tree.adaptive) {
            incrementWeights(tree, tree.leaves[symbol]);
        }
    }
    return written;
}

// The decoder proper keeps the tree by rank, a node's place in the weight order counted so
// that the root has rank Root and the lightest node the lowest rank in use. An exchange of two
// nodes then swaps what two ranks hold, while every rank keeps its parent rank and its child
// slot; the first child of the node at a rank sits at a lower rank, its successor just above.
//
// A fixed tree changes only when a byte is escaped, so its codes are looked up in a table
// indexed by the next TableBits bits, holding the rank each bit pattern leads to. Each rank
// that an entry's walk passes through is marked with its own code, so that a change at that
// rank empties exactly the entries whose walk passes through it.
//
// An adaptive tree changes at nearly every byte near its leaves, which would empty such a
// table as fast as it fills. Its walk goes down two levels per look-up instead, through a row
// of four steps kept per rank, and raises each node's weight on the way down: a node's
// successor is never a node above or below it on the path, so that the test whether a node
// must move gives the same answer top down as in the rules' bottom-up climb. Only when a node
// must move does the climb go back to the rules' order, from that node up.
inline constexpr uint32_t Root = MaxNodes - 1;
inline constexpr uint32_t TableBits = 8;
inline constexpr uint32_t TableSize = 1u << TableBits;
inline constexpr uint16_t LeafFlag = 0x8000;      // in RankedTree::content: a leaf
inline constexpr uint16_t OlderLeaf = 0x4000;     // beside LeafFlag: a leaf the leaf table no
                                                  // longer names, its byte escaped again since
inline constexpr uint16_t SymbolMask = 0x01FF;    // the symbol of a leaf's content
inline constexpr uint16_t ControlSymbol = 0x0100; // in a symbol: EndOfStream or NewLiteral
inline constexpr uint32_t Heaviest = UINT32_MAX;
inline constexpr uint32_t WalkBits = 32; // bits a walk looks at between two refills
inline constexpr uint32_t NoMover = UINT32_MAX;

struct TableEntry {
    uint16_t rank;   // where the bits lead
    uint16_t length; // 0: empty; 1 to TableBits: the code of the leaf at rank; TableBits + 1:
                     // a longer code, whose walk goes on from rank after TableBits bits
};

struct RankedTree {
    // By rank. weight[MaxNodes] lies behind the root and is heavier than any node, so that
    // the root never moves.
    std::array<uint32_t, MaxNodes + 1> weight;
    // By rank: LeafFlag | symbol for a leaf; for an inner node, the rank of its first child,
    // reached by bit 0 (bit 1 leads to the rank above it).
    std::array<uint16_t, MaxNodes> content;
    std::array<uint16_t, MaxNodes> parent;      // by rank: the parent's rank; NoNode for Root
    std::array<uint16_t, SymbolCount> leafRank; // symbol -> rank of its current leaf, or NoNode
    uint32_t first;                             // the lowest rank in use
    bool adaptive;                              // selector 0: every decoded byte gains weight
    std::array<TableEntry, TableSize> table;    // by the next TableBits bits, first bit in bit 0
    // By rank: (1 << depth) | code, the code's first bit in bit 0, for a node at depth 1 to
    // TableBits that a table entry may pass through; 0 for a node that none passes through.
    std::array<uint16_t, MaxNodes> tableMark;
    // By rank, then by the next two bits, first bit in bit 0: where they lead from the node
    // at that rank, as a TwoLevelStep. Each row depends only on the node and its children, so
    // it moves with the node, and a change at a rank changes only its parent's row.
    std::array<std::array<uint16_t, 4>, MaxNodes> twoLevels;
};

// A TwoLevelStep: StopHere for a leaf (no bit taken); StopBelow | rank for a first bit leading
// to the leaf at rank (one bit taken); else the rank two levels down (two bits taken).
inline constexpr uint16_t StopHere = 0x8000;
inline constexpr uint16_t StopBelow = 0x4000;
inline constexpr uint16_t StepRank = 0x3FFF;

bool holdsLeaf(const RankedTree& tree, uint32_t rank) {
    return (tree.content[rank] & LeafFlag) != 0;
}

// The TwoLevelStep of a first bit leading to child: StopBelow | child for a leaf, else the
// rank two levels down reached by the second bit.
uint16_t stepThrough(const RankedTree& tree, uint32_t child, uint32_t secondBit) {
    const uint16_t content = tree.content[child];
    return (content & LeafFlag) != 0 ? static_cast<uint16_t>(StopBelow | child)
                                     : static_cast<uint16_t>(content + secondBit);
}

// The TwoLevelStep row of the node at rank, from its content and its children's.
void computeTwoLevels(RankedTree& tree, uint32_t rank) {
    std::array<uint16_t, 4>& row = tree.twoLevels[rank];
    const uint32_t firstChild = tree.content[rank];
    if ((firstChild & LeafFlag) != 0) {
        row = {StopHere, StopHere, StopHere, StopHere};
        return;
    }
    row = {stepThrough(tree, firstChild, 0), stepThrough(tree, firstChild + 1, 0),
           stepThrough(tree, firstChild, 1), stepThrough(tree, firstChild + 1, 1)};
}

// Lays out the tree just built by rank.
void rankTree(RankedTree& ranked, const HuffmanTree& tree) {
    std::array<uint16_t, MaxNodes> rankOf;
    uint32_t rank = Root;
    for (uint16_t node = tree.root; node != NoNode; node = tree.nodes[node].prev) {
        rankOf[node] = static_cast<uint16_t>(rank--);
    }
    ranked.first = rank + 1;
    for (uint16_t node = tree.root; node != NoNode; node = tree.nodes[node].prev) {
        const HuffmanNode& from = tree.nodes[node];
        const uint16_t at = rankOf[node];
        ranked.weight[at] = from.weight;
        ranked.content[at] = isLeaf(tree, node) ? static_cast<uint16_t>(LeafFlag | from.symbol)
                                                : rankOf[from.children[0]];
        ranked.parent[at] = from.parent == NoNode ? NoNode : rankOf[from.parent];
    }
    ranked.weight[MaxNodes] = Heaviest;
    for (uint32_t symbol = 0; symbol < SymbolCount; ++symbol) {
        ranked.leafRank[symbol] =
            tree.leaves[symbol] == NoNode ? NoNode : rankOf[tree.leaves[symbol]];
    }
    ranked.adaptive = tree.adaptive;
    ranked.table.fill(TableEntry{0, 0});
    ranked.tableMark.fill(0);
    for (uint32_t at = ranked.first; at <= Root; ++at) {
        computeTwoLevels(ranked, at);
    }
}

// Empties the table entries that pass through rank, about to change.
void forgetRank(RankedTree& tree, uint32_t rank) {
    const uint32_t mark = tree.tableMark[rank];
    if (mark == 0) {
        return;
    }
    tree.tableMark[rank] = 0;
    const uint32_t depth = static_cast<uint32_t>(std::bit_width(mark)) - 1;
    for (uint32_t j = mark ^ (1u << depth); j < TableSize; j += 1u << depth) {
        tree.table[j].length = 0;
    }
}

// The node just moved to rank takes its children or its leaf table entry along.
void settle(RankedTree& tree, uint32_t rank) {
    const uint16_t content = tree.content[rank];
    if ((content & LeafFlag) == 0) {
        tree.parent[content] = static_cast<uint16_t>(rank);
        tree.parent[content + 1u] = static_cast<uint16_t>(rank);
    } else if ((content & OlderLeaf) == 0) {
        tree.leafRank[content & SymbolMask] = static_cast<uint16_t>(rank);
    }
}

// Makes the leaf at rank the one the leaf table names for symbol; the one it named before, if
// any, keeps decoding as the symbol but gains no weight.
void nameLeaf(RankedTree& tree, uint32_t symbol, uint32_t rank) {
    const uint16_t before = tree.leafRank[symbol];
    if (before != NoNode) {
        tree.content[before] |= OlderLeaf;
    }
    tree.leafRank[symbol] = static_cast<uint16_t>(rank);
}

// Exchanges the nodes at ranks i and j > i: each takes the other's place in the weight order
// and in the tree.
void exchangeRanks(RankedTree& tree, uint32_t i, uint32_t j) {
    forgetRank(tree, i);
    forgetRank(tree, j);
    std::swap(tree.weight[i], tree.weight[j]);
    std::swap(tree.content[i], tree.content[j]);
    std::swap(tree.twoLevels[i], tree.twoLevels[j]);
    settle(tree, i);
    settle(tree, j);
    computeTwoLevels(tree, tree.parent[i]);
    computeTwoLevels(tree, tree.parent[j]);
}

// Moves the node at rank, whose successor has become lighter than it, behind every node
// lighter than it; returns its new rank.
uint32_t moveBehindLighter(RankedTree& tree, uint32_t rank) {
    const uint32_t weight = tree.weight[rank];
    uint32_t behind = rank + 1;
    while (tree.weight[behind + 1] < weight) {
        ++behind;
    }
    exchangeRanks(tree, rank, behind);
    return behind;
}

// incrementWeights on the ranked tree.
void incrementRanks(RankedTree& tree, uint32_t rank) {
    while (rank != Root) {
        const uint32_t weight = ++tree.weight[rank];
        if (tree.weight[rank + 1] < weight) [[unlikely]] {
            rank = moveBehindLighter(tree, rank);
        }
        rank = tree.parent[rank];
    }
    ++tree.weight[Root];
}

// insertLiteral on the ranked tree.
bool insertRankedLiteral(RankedTree& tree, uint8_t value) {
    if (tree.first < 2) {
        return false;
    }
    const uint32_t split = tree.first;
    forgetRank(tree, split);
    const uint32_t moved = split - 1;
    const uint32_t added = split - 2;
    const uint32_t movedSymbol = tree.content[split] & SymbolMask;
    tree.weight[moved] = tree.weight[split];
    tree.content[moved] = static_cast<uint16_t>(LeafFlag | movedSymbol);
    nameLeaf(tree, movedSymbol, moved);
    tree.weight[added] = 0;
    tree.content[added] = static_cast<uint16_t>(LeafFlag | value);
    nameLeaf(tree, value, added);
    tree.parent[moved] = static_cast<uint16_t>(split);
    tree.parent[added] = static_cast<uint16_t>(split);
    tree.content[split] = static_cast<uint16_t>(added);
    tree.first = added;
    tree.twoLevels[moved].fill(StopHere);
    tree.twoLevels[added].fill(StopHere);
    computeTwoLevels(tree, split);
    computeTwoLevels(tree, tree.parent[split]);
    incrementRanks(tree, added);
    return true;
}

// Walks from the root on the next bits already looked at, marking each rank passed with its
// code, and fills the entries those bits select: every index that begins with the code of a
// leaf reached within TableBits bits, or this index alone for a longer code.
TableEntry fillEntry(RankedTree& tree, uint32_t index) {
    uint32_t rank = Root;
    uint32_t depth = 0;
    while (depth < TableBits && !holdsLeaf(tree, rank)) {
        rank = tree.content[rank] + ((index >> depth) & 1);
        ++depth;
        tree.tableMark[rank] = static_cast<uint16_t>((1u << depth) | (index & ((1u << depth) - 1)));
    }
    if (!holdsLeaf(tree, rank)) {
        const TableEntry entry{static_cast<uint16_t>(rank), TableBits + 1};
        tree.table[index] = entry;
        return entry;
    }
    const TableEntry entry{static_cast<uint16_t>(rank), static_cast<uint16_t>(depth)};
    for (uint32_t j = index & ((1u << depth) - 1); j < TableSize; j += 1u << depth) {
        tree.table[j] = entry;
    }
    return entry;
}

// Decodes one symbol, returning the rank of its leaf.
uint32_t decodeRank(RankedTree& tree, BitReader& reader) {
    const auto index = static_cast<uint32_t>(reader.peek(TableBits));
    TableEntry entry = tree.table[index];
    if (entry.length == 0) [[unlikely]] {
        entry = fillEntry(tree, index);
    }
    if (entry.length <= TableBits) [[likely]] {
        reader.skip(entry.length);
        return entry.rank;
    }
    reader.skip(TableBits);
    uint32_t rank = entry.rank;
    while (!holdsLeaf(tree, rank)) {
        rank = tree.content[rank] + reader.take(1);
    }
    return rank;
}

// Walks an adaptive tree from the root to a leaf and returns the leaf's rank, raising the weight
// of every node on the way, the leaf's included, as incrementRanks would if no node had to
// move: every node weighs at least 1, so a parent outweighs each child and a node's successor
// is never a node below it nor one above it on the path; the test of each node thus gives the
// same answer top down as bottom up. `mover` receives the deepest rank whose successor weighs
// no more than it did, the first node that incrementRanks would move, or NoMover.
uint32_t descend(RankedTree& tree, BitReader& reader, uint32_t& mover) {
    const auto raise = [&tree, &mover](uint32_t rank) {
        const uint32_t weight = tree.weight[rank];
        tree.weight[rank] = weight + 1;
        mover = tree.weight[rank + 1] <= weight ? rank : mover;
    };
    uint32_t rank = Root;
    uint64_t bits = reader.peek(WalkBits);
    uint32_t taken = 0;
    mover = NoMover;
    for (;;) {
        const uint32_t step = tree.twoLevels[rank][bits & 3];
        raise(rank);
        if ((step & (StopHere | StopBelow)) != 0) {
            if ((step & StopBelow) != 0) {
                rank = step & StepRank;
                raise(rank);
                ++taken;
            }
            break;
        }
        raise(tree.content[rank] + static_cast<uint32_t>(bits & 1));
        rank = step;
        bits >>= 2;
        taken += 2;
        if (taken == WalkBits) [[unlikely]] {
            reader.skip(taken);
            taken = 0;
            bits = reader.peek(WalkBits);
        }
    }
    reader.skip(taken);
    return rank;
}

// Takes back the weight that descend gave rank and its ancestors.
void undoDescent(RankedTree& tree, uint32_t rank) {
    for (; rank != Root; rank = tree.parent[rank]) {
        --tree.weight[rank];
    }
    --tree.weight[Root];
}

// The byte a NewLiteral code escapes, added to the tree; false when the tree is full.
bool escapeLiteral(RankedTree& tree, BitReader& reader, uint32_t& symbol) {
    const auto value = static_cast<uint8_t>(reader.take(8));
    if (!insertRankedLiteral(tree, value)) {
        return false;
    }
    if (!tree.adaptive) {
        incrementRanks(tree, tree.leafRank[value]);
    }
    symbol = value;
    return true;
}

uint32_t decodeAdaptive(uint8_t* out, uint32_t capacity, RankedTree& tree, BitReader& reader) {
    uint32_t written = 0;
    for (;;) {
        uint32_t mover = NoMover;
        const uint32_t leaf = descend(tree, reader, mover);
        const uint16_t content = tree.content[leaf];
        uint32_t symbol = content & SymbolMask;
        // The leaf of a control symbol or an older leaf of a byte gains nothing: the weights go
        // back, and the byte's current leaf gains once the byte is written.
        const bool raised = (content & (OlderLeaf | ControlSymbol)) == 0;
        if (!raised) [[unlikely]] {
            undoDescent(tree, leaf);
            if (symbol == NewLiteral && !escapeLiteral(tree, reader, symbol)) {
                break;
            }
        }
        if (symbol == EndOfStream || reader.overrun()) [[unlikely]] {
            break;
        }
        out[written++] = static_cast<uint8_t>(symbol);
        if (written == capacity) [[unlikely]] {
            break;
        }
        if (!raised) [[unlikely]] {
            incrementRanks(tree, tree.leafRank[symbol]);
        } else if (mover != NoMover) [[unlikely]] {
            // From the first node that moves on, the climb takes the rules' own way up.
            undoDescent(tree, tree.parent[mover]);
            incrementRanks(tree, tree.parent[moveBehindLighter(tree, mover)]);
        }
    }
    return written;
}

uint32_t decodeFixed(uint8_t* out, uint32_t capacity, RankedTree& tree, BitReader& reader) {
    uint32_t written = 0;
    for (;;) {
        uint32_t symbol = tree.content[decodeRank(tree, reader)] & SymbolMask;
        if (symbol == NewLiteral && !escapeLiteral(tree, reader, symbol)) [[unlikely]] {
            break;
        }
        if (symbol == EndOfStream || reader.overrun()) [[unlikely]] {
            break;
        }
        out[written++] = static_cast<uint8_t>(symbol);
        if (written == capacity) [[unlikely]] {
            break;
        }
    }
    return written;
}

uint32_t decodeRanked(uint8_t* out, uint32_t capacity, BitReader& reader) {
    RankedTree ranked;
    {
        HuffmanTree tree;
        if (capacity == 0 || !startStream(tree, reader)) {
            return 0;
        }
        rankTree(ranked, tree);
    }
    return ranked.adaptive ? decodeAdaptive(out, capacity, ranked, reader)
                           : decodeFixed(out, capacity, ranked, reader);
}

} // namespace

void decompressHuffman(uint8_t* out, uint32_t* outLength, const uint8_t* in, uint32_t inLength) {
    // The whole state of the call: the reader, and the ranked tree inside decodeRanked.
    BitReader reader = readerOver(in, inLength);
    *outLength = decodeRanked(out, *outLength, reader);
}

namespace huffman {

void decompressHuffmanByWalking(uint8_t* out, uint32_t* outLength, const uint8_t* in,
                                uint32_t inLength) {
    BitReader reader = readerOver(in, inLength);
    *outLength = decodeByWalking(out, *outLength, reader);
}

} // namespace huffman
} // namespace tolvane
