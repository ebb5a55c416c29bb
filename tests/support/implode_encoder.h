#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tolvane::test {

// Header byte 0 of an implode stream.
enum class ImplodeLiterals : uint8_t {
    Binary = 0, // literals as plain 8-bit values
    Ascii = 1,  // literals coded with the fixed literal code
};

// Writes the tokens of an implode stream one by one, as asked: nothing checks that a copy
// reaches only bytes already written, so invalid streams can be built as easily as valid ones.
class ImplodeTokenWriter {
  public:
    // Writes the two header bytes as given, even values a decoder refuses.
    ImplodeTokenWriter(uint8_t literalCoding, uint8_t dictionaryBits);
    ImplodeTokenWriter(ImplodeLiterals literals, int dictionaryBits);

    void literal(uint8_t byte);
    // Throws std::invalid_argument when the length (2 to 518) or the distance (1 to 256 for
    // length 2, else 1 to 64 << dictionaryBits) cannot be written.
    void copy(uint32_t length, uint32_t distance);
    // Writes the end code and the padding bits of the last byte; returns the stream.
    std::vector<uint8_t> finish();
    // Returns the stream without an end code, the last byte padded with zero bits.
    std::vector<uint8_t> finishWithoutEnd();

  private:
    void putBits(uint32_t value, int count);
    void putCode(uint16_t code, int length);
    void putLength(uint32_t length);

    std::vector<uint8_t> stream_;
    bool codedLiterals_;
    int dictionaryBits_;
    uint32_t pendingBits_ = 0; // bits not yet stored, next bit in bit 0
    int pendingCount_ = 0;
};

// Compresses data into a valid implode stream (header, tokens, end code) by greedy matching:
// at each position the longest earlier match within the dictionary, including copies of length
// 2 and copies that overlap the bytes they produce; otherwise a literal. dictionaryBits is 4,
// 5 or 6 (std::invalid_argument otherwise).
std::vector<uint8_t> implodeStream(std::span<const uint8_t> data, ImplodeLiterals literals,
                                   int dictionaryBits);

} // namespace tolvane::test
