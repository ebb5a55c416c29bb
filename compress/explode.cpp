#include "compress/explode.h"

#include "compress/implode_codes.h"

#include <algorithm>
#include <array>

namespace tolvane {

namespace {

using namespace implode;

constexpr uint32_t ReadSize = 2048;          // bytes asked of each read
constexpr uint32_t MinStreamLength = 5;      // the shortest stream that decodes a byte
constexpr uint32_t WindowSize = MaxDistance; // decoded bytes a copy can reach back to

// A canonical code laid out for decoding one bit at a time: the number of codes of each length
// and the symbols in code order.
template <size_t Symbols> struct DecodingCode {
    std::array<uint16_t, MaxCodeLength + 1> countOfLength; // index: code length in bits
    std::array<uint8_t, Symbols> symbolsInCodeOrder;       // sorted by (code length, symbol value)
};

template <size_t Symbols>
constexpr DecodingCode<Symbols> makeDecodingCode(const std::array<uint8_t, Symbols>& lengths) {
    DecodingCode<Symbols> code{};
    for (const uint8_t length : lengths) {
        ++code.countOfLength[length];
    }
    size_t next = 0;
    for (int length = 1; length <= MaxCodeLength; ++length) {
        for (size_t symbol = 0; symbol < Symbols; ++symbol) {
            if (lengths[symbol] == length) {
                code.symbolsInCodeOrder[next++] = static_cast<uint8_t>(symbol);
            }
        }
    }
    return code;
}

constexpr auto LiteralCode = makeDecodingCode(LiteralCodeLengths);
constexpr auto LengthCode = makeDecodingCode(LengthCodeLengths);
constexpr auto DistanceCode = makeDecodingCode(DistanceCodeLengths);

// The compressed stream, pulled through the read callback one chunk at a time. Invariant: it
// never looks at a byte of `chunk` at or past `chunkLength`, and `chunkLength` never exceeds the
// chunk. Past the end of the stream every bit reads as 0 and `exhausted` is set.
struct BitReader {
    ExplodeRead read;                    // supplies the stream
    void* context;                       // handed to read
    std::array<uint8_t, ReadSize> chunk; // bytes of the last read
    uint32_t chunkLength;                // bytes the last read delivered
    uint32_t chunkPosition;              // next byte of chunk to take
    uint32_t pendingBits;                // bits not yet consumed, next bit in bit 0
    int pendingCount;                    // valid bits in pendingBits (at most 23)
    bool exhausted;                      // a bit was asked for past the end of the stream

    // Asks the callback for the next chunk; false when the stream is used up.
    bool refill() {
        chunkLength = exhausted ? 0 : std::min(read(chunk.data(), ReadSize, context), ReadSize);
        chunkPosition = 0;
        exhausted = chunkLength == 0;
        return !exhausted;
    }

    uint8_t nextByte() {
        if (chunkPosition == chunkLength && !refill()) {
            return 0;
        }
        return chunk[chunkPosition++];
    }

    // The next `count` bits (0 to 16) as a number, first bit in bit 0.
    uint32_t bits(int count) {
        while (pendingCount < count) {
            pendingBits |= static_cast<uint32_t>(nextByte()) << pendingCount;
            pendingCount += 8;
        }
        const uint32_t value = pendingBits & ((1u << count) - 1);
        pendingBits >>= count;
        pendingCount -= count;
        return value;
    }

    // One symbol of a fixed code: its inverted bits come most significant first, so each bit
    // read is inverted and appended at the bottom until the value is a code of that length.
    template <size_t Symbols> uint32_t symbol(const DecodingCode<Symbols>& code) {
        uint32_t value = 0; // the code bits read so far
        uint32_t first = 0; // the first code of the current length
        uint32_t index = 0; // position of that code's symbol in symbolsInCodeOrder
        for (int length = 1; length <= MaxCodeLength; ++length) {
            value |= bits(1) ^ 1;
            const uint32_t count = code.countOfLength[length];
            if (value - first < count) {
                // Always inside the table for a complete code; the check keeps that visible.
                const size_t position = index + (value - first);
                return position < Symbols ? code.symbolsInCodeOrder[position] : 0;
            }
            index += count;
            first = (first + count) << 1;
            value <<= 1;
        }
        return 0; // not reached: every code is complete (checked in implode_codes.h)
    }
};

struct ExplodeState {
    BitReader input;                        // the compressed stream
    ExplodeWrite write;                     // takes the decoded bytes
    void* context;                          // handed to write
    bool codedLiterals;                     // header byte 0 is 1: literals use the literal code
    int dictionaryBits;                     // header byte 1: low distance bits of long copies
    std::array<uint8_t, WindowSize> window; // the last decoded bytes, circular
    uint32_t windowPosition;                // where the next decoded byte goes; the bytes
                                            // before it have not been written yet
    bool windowWrapped;                     // the window has been filled at least once
};

// Hands the decoded bytes not yet written to the write callback; false when it kept fewer.
bool flushWindow(ExplodeState& state) {
    const uint32_t length = state.windowPosition;
    const bool kept =
        length == 0 || state.write(state.window.data(), length, state.context) >= length;
    state.windowPosition = 0;
    return kept;
}

bool putByte(ExplodeState& state, uint8_t byte) {
    state.window[state.windowPosition++] = byte;
    if (state.windowPosition < WindowSize) {
        return true;
    }
    state.windowWrapped = true;
    return flushWindow(state);
}

// Repeats `length` bytes from `distance` bytes back, one at a time, so that a copy longer
// than its distance repeats the pattern.
bool copyMatch(ExplodeState& state, uint32_t distance, uint32_t length) {
    uint32_t from = (state.windowPosition + WindowSize - distance) % WindowSize;
    for (uint32_t i = 0; i < length; ++i) {
        if (!putByte(state, state.window[from])) {
            return false;
        }
        from = (from + 1) % WindowSize;
    }
    return true;
}

ExplodeResult decodeTokens(ExplodeState& state) {
    BitReader& input = state.input;
    for (;;) {
        if (input.bits(1) == 0) {
            const uint32_t literal =
                state.codedLiterals ? input.symbol(LiteralCode) : input.bits(8);
            if (input.exhausted) {
                return ExplodeResult::InputEnded;
            }
            if (!putByte(state, static_cast<uint8_t>(literal))) {
                return ExplodeResult::OutputFull;
            }
            continue;
        }
        const uint32_t lengthSymbol = input.symbol(LengthCode);
        const uint32_t length =
            LengthBase[lengthSymbol] + input.bits(LengthExtraBits[lengthSymbol]);
        if (input.exhausted) {
            return ExplodeResult::InputEnded;
        }
        if (length == EndLength) {
            return ExplodeResult::Done;
        }
        const int lowBits = length == ShortCopyLength ? ShortCopyLowBits : state.dictionaryBits;
        const uint32_t distanceSymbol = input.symbol(DistanceCode);
        const uint32_t distance = (distanceSymbol << lowBits) + input.bits(lowBits) + 1;
        if (input.exhausted) {
            return ExplodeResult::InputEnded;
        }
        if (!state.windowWrapped && distance > state.windowPosition) {
            return ExplodeResult::BadDistance;
        }
        if (!copyMatch(state, distance, length)) {
            return ExplodeResult::OutputFull;
        }
    }
}

} // namespace

ExplodeResult explode(ExplodeRead read, ExplodeWrite write, void* context) {
    ExplodeState state{};
    state.input.read = read;
    state.input.context = context;
    state.write = write;
    state.context = context;

    if (!state.input.refill() || state.input.chunkLength < MinStreamLength) {
        return ExplodeResult::BadHeader;
    }
    const uint32_t literalCoding = state.input.bits(8);
    const int dictionaryBits = static_cast<int>(state.input.bits(8));
    if ((literalCoding != BinaryLiterals && literalCoding != CodedLiterals) ||
        dictionaryBits < MinDictionaryBits || dictionaryBits > MaxDictionaryBits) {
        return ExplodeResult::BadHeader;
    }
    state.codedLiterals = literalCoding == CodedLiterals;
    state.dictionaryBits = dictionaryBits;

    const ExplodeResult result = decodeTokens(state);
    if (result == ExplodeResult::OutputFull) {
        return result;
    }
    if (!flushWindow(state)) {
        return ExplodeResult::OutputFull;
    }
    return result;
}

} // namespace tolvane
