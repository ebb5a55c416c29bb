/*
 * Turns bytes into an implode stream in two layers: ImplodeTokenWriter packs literals and copies
 * into bits, and MatchFinder proposes the copies. implodeStream joins them: at each position it
 * asks for a match, writes the copy or a single literal, and then enters the covered positions
 * into the finder. A writer serves one stream, since its constructor stores the header bytes and
 * the finishing call pads the last byte.
 */
#include "tests/support/implode_encoder.h"

#include "compress/implode_codes.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace tolvane::test {

namespace {

using namespace implode;

constexpr auto LiteralCodes = canonicalCodes(LiteralCodeLengths);
constexpr auto LengthCodes = canonicalCodes(LengthCodeLengths);
constexpr auto DistanceCodes = canonicalCodes(DistanceCodeLengths);

constexpr uint32_t MinHashedMatch = 3; // matches found through the hash chains
// On very repetitive data a longer match further back can be missed because of this limit; the
// stream stays valid, only larger.
constexpr int MaxChainSteps = 256;     // candidates tried per position
constexpr uint32_t HashSize = 1u << 16;
constexpr uint32_t NoPosition = UINT32_MAX;

uint32_t hashOf3(const uint8_t* p) {
    // Different prefixes can share a hash: the mask drops the top two bits of the first byte, so
    // 0x00 and 0x40 followed by the same two bytes collide. That is why the bytes are still
    // compared afterwards.
    return ((p[0] << 10) ^ (p[1] << 5) ^ p[2]) & (HashSize - 1);
}

// The candidate must lie before position, so the limit measured from position keeps both reads
// inside data. The source may run into position itself: in "aaaa", candidate 0 and position 1 give
// length 3, an overlapping copy.
uint32_t matchLength(std::span<const uint8_t> data, size_t candidate, size_t position) {
    const size_t limit = std::min<size_t>(MaxCopyLength, data.size() - position);
    uint32_t length = 0;
    while (length < limit && data[candidate + length] == data[position + length]) {
        ++length;
    }
    return length;
}

// Greedy longest-match search over hash chains of 3-byte prefixes, with a table of the last
// place each byte pair was seen for copies of length 2.
class MatchFinder {
  public:
    MatchFinder(std::span<const uint8_t> data, uint32_t maxDistance)
        : data_(data), maxDistance_(maxDistance), head_(HashSize, NoPosition),
          previous_(data.size(), NoPosition), lastPair_(1u << 16, NoPosition) {}

    struct Match {
        uint32_t length;
        uint32_t distance;
    };

    // The best copy at position; length 0 when none is worth a token.
    Match find(size_t position) const {
        Match best{0, 0};
        if (position + MinHashedMatch <= data_.size()) {
            uint32_t candidate = head_[hashOf3(&data_[position])];
            // A chain runs from the newest position to older ones, so distances only grow and the
            // first one too far away ends the walk. NoPosition is tested before the subtraction
            // uses it.
            for (int step = 0; step < MaxChainSteps && candidate != NoPosition &&
                               position - candidate <= maxDistance_;
                 ++step, candidate = previous_[candidate]) {
                const uint32_t length = matchLength(data_, candidate, position);
                // Strictly longer, so among equal lengths the nearest candidate wins.
                if (length > best.length) {
                    best = {length, static_cast<uint32_t>(position - candidate)};
                }
            }
        }
        // A hash collision can leave a best length below 3. It is dropped, because its distance
        // may exceed what a copy of length 2 can express.
        if (best.length >= MinHashedMatch || position + ShortCopyLength > data_.size()) {
            return best.length >= MinHashedMatch ? best : Match{0, 0};
        }
        const uint32_t pairAt = lastPair_[pairOf(position)];
        // A copy of length 2 has fewer low distance bits, so it reaches back only 256 bytes
        // whatever the dictionary size.
        if (pairAt != NoPosition && position - pairAt <= (64u << ShortCopyLowBits)) {
            return {ShortCopyLength, static_cast<uint32_t>(position - pairAt)};
        }
        return {0, 0};
    }

    void insert(size_t position) {
        if (position + MinHashedMatch <= data_.size()) {
            const uint32_t hash = hashOf3(&data_[position]);
            // The old head has to be linked before it is overwritten, or the older positions of
            // the chain would be lost.
            previous_[position] = head_[hash];
            head_[hash] = static_cast<uint32_t>(position);
        }
        if (position + ShortCopyLength <= data_.size()) {
            lastPair_[pairOf(position)] = static_cast<uint32_t>(position);
        }
    }

  private:
    uint32_t pairOf(size_t position) const { return data_[position] << 8 | data_[position + 1]; }

    std::span<const uint8_t> data_;
    uint32_t maxDistance_;
    std::vector<uint32_t> head_;     // hash -> latest position with that 3-byte prefix
    std::vector<uint32_t> previous_; // position -> earlier position with the same hash
    std::vector<uint32_t> lastPair_; // byte pair -> latest position where it starts
};

} // namespace

// The header bytes go straight into the stream, so the token bits start on a byte boundary. Any
// literalCoding other than CodedLiterals makes literal() write plain 8-bit values.
ImplodeTokenWriter::ImplodeTokenWriter(uint8_t literalCoding, uint8_t dictionaryBits)
    : stream_{literalCoding, dictionaryBits}, codedLiterals_(literalCoding == CodedLiterals),
      dictionaryBits_(dictionaryBits) {}

ImplodeTokenWriter::ImplodeTokenWriter(ImplodeLiterals literals, int dictionaryBits)
    : ImplodeTokenWriter(static_cast<uint8_t>(literals), static_cast<uint8_t>(dictionaryBits)) {}

void ImplodeTokenWriter::putBits(uint32_t value, int count) {
    // Bits of value above count must be zero, or they would mix with the bits that follow. At most
    // 7 bits are pending on entry: with 3 pending, adding 8 stores one byte and leaves 3.
    pendingBits_ |= value << pendingCount_;
    pendingCount_ += count;
    while (pendingCount_ >= 8) {
        stream_.push_back(static_cast<uint8_t>(pendingBits_));
        pendingBits_ >>= 8;
        pendingCount_ -= 8;
    }
}

// A Huffman code goes out inverted, most significant bit first.
void ImplodeTokenWriter::putCode(uint16_t code, int length) {
    // Code 011 of length 3 goes out as the bits 1, 0, 0.
    for (int bit = length - 1; bit >= 0; --bit) {
        putBits(((code >> bit) & 1) ^ 1, 1);
    }
}

void ImplodeTokenWriter::putLength(uint32_t length) {
    for (size_t symbol = 0; symbol < LengthBase.size(); ++symbol) {
        // Wraps around when length is below the base, so extra means something only together with
        // the first test below. A length that no symbol covers writes nothing, which is why copy()
        // checks its range first.
        const uint32_t extra = length - LengthBase[symbol];
        if (length >= LengthBase[symbol] && extra < (1u << LengthExtraBits[symbol])) {
            putBits(1, 1);
            putCode(LengthCodes[symbol], LengthCodeLengths[symbol]);
            putBits(extra, LengthExtraBits[symbol]);
            return;
        }
    }
}

void ImplodeTokenWriter::literal(uint8_t byte) {
    putBits(0, 1);
    if (codedLiterals_) {
        putCode(LiteralCodes[byte], LiteralCodeLengths[byte]);
    } else {
        putBits(byte, 8);
    }
}

void ImplodeTokenWriter::copy(uint32_t length, uint32_t distance) {
    const int lowBits = length == ShortCopyLength ? ShortCopyLowBits : dictionaryBits_;
    // The distance is stored less one and split. With 4 low bits, distance 300 gives 299: symbol
    // 18 and low bits 11. A distance of 0 wraps here but is refused before any bit is written.
    const uint32_t distanceSymbol = (distance - 1) >> lowBits;
    if (length < ShortCopyLength || length > MaxCopyLength || distance == 0 ||
        distanceSymbol >= DistanceCodeLengths.size()) {
        throw std::invalid_argument("implode copy cannot be written: length " +
                                    std::to_string(length) + ", distance " +
                                    std::to_string(distance));
    }
    putLength(length);
    putCode(DistanceCodes[distanceSymbol], DistanceCodeLengths[distanceSymbol]);
    putBits((distance - 1) & ((1u << lowBits) - 1), lowBits);
}

std::vector<uint8_t> ImplodeTokenWriter::finish() {
    // The end marker is coded like a length, but no distance follows it.
    putLength(EndLength);
    return finishWithoutEnd();
}

std::vector<uint8_t> ImplodeTokenWriter::finishWithoutEnd() {
    // With 3 bits pending, 5 zero bits complete the byte. With none pending the padding is
    // skipped, as it would add a whole zero byte.
    if (pendingCount_ > 0) {
        putBits(0, 8 - pendingCount_);
    }
    return stream_;
}

std::vector<uint8_t> implodeStream(std::span<const uint8_t> data, ImplodeLiterals literals,
                                   int dictionaryBits) {
    if (dictionaryBits < MinDictionaryBits || dictionaryBits > MaxDictionaryBits) {
        throw std::invalid_argument("implode dictionary bits must be 4, 5 or 6, not " +
                                    std::to_string(dictionaryBits));
    }
    ImplodeTokenWriter writer(literals, dictionaryBits);
    // 1024, 2048 or 4096 bytes for 4, 5 or 6 bits, the same reach that copy() accepts.
    MatchFinder finder(data, 64u << dictionaryBits);
    size_t position = 0;
    while (position < data.size()) {
        const MatchFinder::Match match = finder.find(position);
        const size_t advance = match.length == 0 ? 1 : match.length;
        if (match.length == 0) {
            writer.literal(data[position]);
        } else {
            writer.copy(match.length, match.distance);
        }
        // Positions inside a copy are entered too, so later matches can start there. This happens
        // after find(), otherwise a position would match itself at distance 0.
        for (size_t i = 0; i < advance; ++i) {
            finder.insert(position + i);
        }
        position += advance;
    }
    return writer.finish();
}

} // namespace tolvane::test
