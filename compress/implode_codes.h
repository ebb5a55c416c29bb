#pragma once

// The fixed tables of the implode compressed format, shared by the explode decoder and by the
// encoder the tests use to build streams.
//
// Format notes. A stream is two header bytes (literal coding, dictionary bit count) and a bit
// stream of tokens, read least significant bit first. A token is a flag bit: 0 for a literal
// (8 plain bits, or one symbol of the literal code), 1 for a copy (a length symbol and its
// extra bits, then a distance symbol and the distance's low bits). The length 519 ends the
// stream. The three Huffman codes are fixed: each is given as a compact list of code lengths
// whose bytes stand for (high nibble + 1) symbols of code length (low nibble). The codes are
// canonical (shorter codes first, then by symbol value, counting up from all zeros) and appear
// in the stream bit-inverted, most significant bit first.

#include <array>
#include <cstddef>
#include <cstdint>

namespace tolvane::implode {

// Header byte 0: how literals are stored.
inline constexpr uint8_t BinaryLiterals = 0; // 8 plain bits
inline constexpr uint8_t CodedLiterals = 1;  // one symbol of the literal code ("ASCII" mode)

// Header byte 1: the dictionary bit count, the low bits of a distance for copies of length 3
// and more. The dictionary holds 64 << bits bytes (1024, 2048 or 4096).
inline constexpr int MinDictionaryBits = 4;
inline constexpr int MaxDictionaryBits = 6;
inline constexpr uint32_t MaxDistance = 64u << MaxDictionaryBits;

// A copy of length 2 takes 2 low distance bits whatever the dictionary, so it reaches at most
// 64 << 2 = 256 bytes back.
inline constexpr uint32_t ShortCopyLength = 2;
inline constexpr int ShortCopyLowBits = 2;

inline constexpr uint32_t EndLength = 519;     // the length that ends the stream
inline constexpr uint32_t MaxCopyLength = 518; // the longest real copy
inline constexpr int MaxCodeLength = 13;       // bits of the longest Huffman code

// Index: length symbol 0 to 15. Value: the length the symbol stands for with extra bits 0.
inline constexpr std::array<uint16_t, 16> LengthBase{3,  2,  4,  5,  6,  7,  8,   9,
                                                     10, 12, 16, 24, 40, 72, 136, 264};
// Index: length symbol 0 to 15. Value: extra bits read after the symbol, added to the base.
inline constexpr std::array<uint8_t, 16> LengthExtraBits{0, 0, 0, 0, 0, 0, 0, 0,
                                                         1, 2, 3, 4, 5, 6, 7, 8};

// Compact code-length lists; see the format notes.
inline constexpr std::array<uint8_t, 98> LiteralCodeCompact{
    11, 124, 8,   7,   28,  7,   188, 13, 76, 4,  10, 8,  12, 10, 12, 10, 8,  23, 8,  9,
    7,  6,   7,   8,   7,   6,   55,  8,  23, 24, 12, 11, 7,  9,  11, 12, 6,  7,  22, 5,
    7,  24,  6,   11,  9,   6,   7,   22, 7,  11, 38, 7,  9,  8,  25, 11, 8,  11, 9,  12,
    8,  12,  5,   38,  5,   38,  5,   11, 7,  5,  6,  21, 6,  10, 53, 8,  7,  24, 10, 27,
    44, 253, 253, 253, 252, 252, 252, 13, 12, 45, 12, 45, 12, 61, 12, 45, 44, 173};
inline constexpr std::array<uint8_t, 6> LengthCodeCompact{2, 35, 36, 53, 38, 23};
inline constexpr std::array<uint8_t, 7> DistanceCodeCompact{2, 20, 53, 230, 247, 151, 248};

// The number of symbols a compact list stands for.
template <size_t N> constexpr size_t expandedSymbolCount(const std::array<uint8_t, N>& compact) {
    size_t count = 0;
    for (const uint8_t entry : compact) {
        count += (entry >> 4) + 1u;
    }
    return count;
}

// Index: symbol. Value: its code length in bits.
template <size_t Symbols, size_t N>
constexpr std::array<uint8_t, Symbols> expandCodeLengths(const std::array<uint8_t, N>& compact) {
    static_assert(Symbols > 0);
    std::array<uint8_t, Symbols> lengths{};
    size_t symbol = 0;
    for (const uint8_t entry : compact) {
        for (int repeat = 0; repeat <= entry >> 4 && symbol < Symbols; ++repeat) {
            lengths[symbol++] = entry & 0x0F;
        }
    }
    return lengths;
}

inline constexpr auto LiteralCodeLengths = expandCodeLengths<256>(LiteralCodeCompact);
inline constexpr auto LengthCodeLengths = expandCodeLengths<16>(LengthCodeCompact);
inline constexpr auto DistanceCodeLengths = expandCodeLengths<64>(DistanceCodeCompact);
static_assert(expandedSymbolCount(LiteralCodeCompact) == 256);
static_assert(expandedSymbolCount(LengthCodeCompact) == 16);
static_assert(expandedSymbolCount(DistanceCodeCompact) == 64);

// Index: symbol. Value: its canonical code, before inversion, in its code length's low bits.
template <size_t Symbols>
constexpr std::array<uint16_t, Symbols>
canonicalCodes(const std::array<uint8_t, Symbols>& lengths) {
    std::array<uint16_t, MaxCodeLength + 1> countOfLength{};
    for (const uint8_t length : lengths) {
        ++countOfLength[length];
    }
    countOfLength[0] = 0;
    std::array<uint16_t, MaxCodeLength + 1> nextCode{};
    uint16_t code = 0;
    for (int length = 1; length <= MaxCodeLength; ++length) {
        code = static_cast<uint16_t>((code + countOfLength[length - 1]) << 1);
        nextCode[length] = code;
    }
    std::array<uint16_t, Symbols> codes{};
    for (size_t symbol = 0; symbol < Symbols; ++symbol) {
        if (lengths[symbol] != 0) {
            codes[symbol] = nextCode[lengths[symbol]]++;
        }
    }
    return codes;
}

// Whether the code lengths fill the code space exactly (no bit string is left undecodable)
// and none is longer than MaxCodeLength.
template <size_t Symbols>
constexpr bool isCompleteCode(const std::array<uint8_t, Symbols>& lengths) {
    uint32_t space = 0; // in units of 2^-MaxCodeLength
    for (const uint8_t length : lengths) {
        if (length == 0 || length > MaxCodeLength) {
            return false;
        }
        space += 1u << (MaxCodeLength - length);
    }
    return space == 1u << MaxCodeLength;
}

static_assert(isCompleteCode(LiteralCodeLengths));
static_assert(isCompleteCode(LengthCodeLengths));
static_assert(isCompleteCode(DistanceCodeLengths));

} // namespace tolvane::implode
