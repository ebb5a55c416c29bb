#include "compress/huffman.h"

#include "platform/hex_digits.h"

#include <algorithm>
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

// Empties the cache entries whose first 7 bits lead through node: those whose index begins
// with the node's code. A node deeper than 7 levels leaves every entry as it is.
void forgetCachedPaths(HuffmanTree& tree, uint16_t node) {
    uint32_t code = 0; // the bits from the root to node, the first one ending in bit 0
    uint32_t depth = 0;
    for (uint16_t n = node; tree.nodes[n].parent != NoNode; ++depth) {
        if (depth == CacheBits) {
            return;
        }
        const uint16_t parent = tree.nodes[n].parent;
        const uint32_t bit = tree.nodes[parent].children[0] == n ? 0 : 1;
        code = (code << 1) | bit;
        n = parent;
    }
    for (uint32_t j = code; j < CacheSize; j += 1u << depth) {
        tree.cache[j].length = 0;
    }
}

// Exchanges node n with node m, a later node of the weight order, in both the order and the
// tree: each takes the other's place, parent and child slot.
void exchangeNodes(HuffmanTree& tree, uint16_t n, uint16_t m) {
    forgetCachedPaths(tree, n);
    forgetCachedPaths(tree, m);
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
    tree.cache.fill(DecodeCacheEntry{});
    return true;
}

bool insertLiteral(HuffmanTree& tree, uint8_t value) {
    if (tree.nodeCount + 2 > MaxNodes) {
        return false;
    }
    const uint16_t split = tree.first; // the lowest node, always a leaf
    forgetCachedPaths(tree, split);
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
    uint32_t pending;  // bits fetched but not taken, next bit in bit 0
    uint32_t count;    // number of pending bits, at most 32

    uint32_t fetchByte() {
        const uint32_t byte = position < inLength ? in[position] : 0;
        ++position;
        return byte;
    }

    // Replaces the (empty) pending bits with the next four bytes.
    void loadFour() {
        pending = fetchByte();
        pending |= fetchByte() << 8;
        pending |= fetchByte() << 16;
        pending |= fetchByte() << 24;
        count = 32;
    }

    // Appends the next two bytes above the pending bits; called with at most 8 pending.
    void appendTwo() {
        pending |= fetchByte() << count;
        pending |= fetchByte() << (count + 8);
        count += 16;
    }

    uint32_t takeBit() {
        const uint32_t bit = pending & 1;
        pending >>= 1;
        if (--count == 0) {
            loadFour();
        }
        return bit;
    }

    uint32_t takeByte() {
        if (count <= 8) {
            appendTwo();
        }
        const uint32_t byte = pending & 0xFF;
        pending >>= 8;
        count -= 8;
        return byte;
    }

    // The next 7 bits, not consumed; at least 8 bits are pending afterwards.
    uint32_t peekSeven() {
        if (count <= CacheBits) {
            appendTwo();
        }
        return pending & (CacheSize - 1);
    }

    // Consumes up to 7 bits just looked at with peekSeven.
    void skip(uint32_t bits) {
        pending >>= bits;
        count -= bits;
    }

    bool overrun() const { return position * 8 - count > uint64_t{inLength} * 8; }
};

// The nodes from the root down to a leaf just decoded, so that its weight can be raised along
// them without climbing the parent links one dependent look-up at a time.
struct TreePath {
    std::array<uint16_t, MaxNodes> nodes; // nodes[0] is the root, nodes[depth] the leaf
    uint32_t depth;                       // PathLost when the walk ran past the array
};

inline constexpr uint32_t PathLost = UINT32_MAX;

// Walks down from the last node of the path, one bit per level, until it reaches a leaf or the
// path reaches depth `limit`. A walk deeper than the array can record goes on unrecorded.
uint16_t walk(const HuffmanTree& tree, BitReader& reader, TreePath& path, uint32_t limit) {
    uint16_t node = path.nodes[path.depth];
    while (path.depth < limit && !isLeaf(tree, node)) {
        node = tree.nodes[node].children[reader.takeBit()];
        path.nodes[++path.depth] = node;
    }
    if (path.depth == MaxNodes - 1) {
        while (!isLeaf(tree, node)) {
            node = tree.nodes[node].children[reader.takeBit()];
        }
        path.depth = PathLost;
    }
    return node;
}

// Decodes one symbol into its leaf and the path to it, through the cache where it holds an
// entry for the next 7 bits.
uint16_t decodeSymbol(HuffmanTree& tree, BitReader& reader, TreePath& path) {
    constexpr uint32_t NoLimit = MaxNodes - 1;
    const uint32_t index = reader.peekSeven();
    DecodeCacheEntry& entry = tree.cache[index];
    if (entry.length != 0 && entry.length <= CacheBits) {
        reader.skip(entry.length);
        // Only an adaptive tree raises weights along the path; a fixed one skips the copy.
        path.depth = PathLost;
        if (tree.adaptive) {
            path.nodes[0] = tree.root;
            std::copy(entry.path.begin(), entry.path.end(), path.nodes.begin() + 1);
            path.depth = entry.length;
        }
        return entry.path[entry.length - 1];
    }
    path.nodes[0] = tree.root;
    if (entry.length != 0) {
        std::copy(entry.path.begin(), entry.path.end(), path.nodes.begin() + 1);
        reader.skip(CacheBits);
        path.depth = CacheBits;
        return walk(tree, reader, path, NoLimit);
    }

    // Walk the first levels on the 7 bits already looked at.
    uint16_t node = tree.root;
    for (path.depth = 0; path.depth < CacheBits && !isLeaf(tree, node);) {
        node = tree.nodes[node].children[(index >> path.depth) & 1];
        path.nodes[++path.depth] = node;
    }
    reader.skip(path.depth);
    if (isLeaf(tree, node)) {
        // Every index whose first `length` bits are this code leads to the same leaf.
        const uint32_t length = path.depth;
        DecodeCacheEntry filled{static_cast<uint16_t>(length), {}};
        std::copy_n(path.nodes.begin() + 1, length, filled.path.begin());
        for (uint32_t j = index & ((1u << length) - 1); j < CacheSize; j += 1u << length) {
            tree.cache[j] = filled;
        }
        return node;
    }
    entry.length = CacheBits + 1;
    std::copy_n(path.nodes.begin() + 1, CacheBits, entry.path.begin());
    return walk(tree, reader, path, NoLimit);
}

// Raises the weights of a decoded leaf and its ancestors as incrementWeights does, but takes
// each ancestor from the path instead of waiting for the parent link: every node sits in one
// child slot of its parent, so the path down and the links up name the same nodes until one
// of them moves. From there on the climb goes on by the links.
void incrementAlongPath(HuffmanTree& tree, const TreePath& path) {
    for (uint32_t level = path.depth + 1; level-- > 0;) {
        const uint16_t node = path.nodes[level];
        if (gainsOnSuccessor(tree, node)) [[unlikely]] {
            moveBehindLighter(tree, node);
            incrementWeights(tree, tree.nodes[node].parent);
            return;
        }
    }
}

uint32_t decodeHuffmanStream(uint8_t* out, uint32_t capacity, HuffmanTree& tree,
                             BitReader& reader) {
    if (capacity == 0) {
        return 0;
    }
    reader.loadFour();
    const uint32_t selector = reader.takeByte();
    if (reader.overrun() || !buildTree(tree, selector)) {
        return 0;
    }

    TreePath path;
    uint32_t written = 0;
    for (;;) {
        uint32_t symbol = tree.nodes[decodeSymbol(tree, reader, path)].symbol;
        if (symbol == NewLiteral) {
            const auto value = static_cast<uint8_t>(reader.takeByte());
            if (!insertLiteral(tree, value)) {
                break;
            }
            if (!tree.adaptive) {
                incrementWeights(tree, tree.leaves[value]);
            }
            symbol = value;
            path.depth = PathLost; // the leaf to raise is the new one, off the path
        }
        if (symbol == EndOfStream || reader.overrun()) {
            break;
        }
        out[written++] = static_cast<uint8_t>(symbol);
        if (written == capacity) {
            break;
        }
        if (tree.adaptive) {
            // A byte escaped again after it had a leaf leaves its old leaf in the tree, still
            // decoded as the byte, while the leaf table names the new one: that one gains.
            if (path.depth == PathLost || path.nodes[path.depth] != tree.leaves[symbol]) {
                incrementWeights(tree, tree.leaves[symbol]);
            } else {
                incrementAlongPath(tree, path);
            }
        }
    }
    return written;
}

} // namespace

void decompressHuffman(uint8_t* out, uint32_t* outLength, const uint8_t* in, uint32_t inLength) {
    // The whole state of the call. The reader stays apart from the tree so that its fields
    // can live in registers while the tree changes.
    HuffmanTree tree;
    BitReader reader{in, inLength, 0, 0, 0};
    *outLength = decodeHuffmanStream(out, *outLength, tree, reader);
}

} // namespace tolvane
