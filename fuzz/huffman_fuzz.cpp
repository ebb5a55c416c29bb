// Input: a mode byte, a 32-bit capacity field, then the data. Mode bit 7 clear: the data is a
// Huffman stream decoded into exactly the capacity field modulo MaxOutput + 1 bytes, and the
// decoder that walks the tree bit by bit must give the same bytes. Mode bit 7 set: the data is
// coded by the test encoder with the selector (mode & 0x7F) % 9 and must decode back to itself
// (the capacity field is unused).

#include "compress/huffman.h"
#include "fuzz/fuzz_input.h"
#include "tests/support/huffman_encoder.h"

#include <algorithm>
#include <memory>
#include <span>
#include <vector>

namespace {

using namespace tolvane;
using tolvane::fuzz::require;

constexpr size_t MaxInput = 1u << 16;
constexpr uint32_t MaxOutput = 1u << 17;
constexpr uint8_t RoundTrip = 0x80;

void decodeHostile(uint32_t capacityField, std::span<const uint8_t> stream) {
    const uint32_t capacity = capacityField % (MaxOutput + 1);
    // Exactly capacity bytes, so that the sanitizer sees any write past them.
    const std::unique_ptr<uint8_t[]> out(new uint8_t[capacity]);
    uint32_t produced = capacity;
    decompressHuffman(out.get(), &produced, stream.data(), static_cast<uint32_t>(stream.size()));
    require(produced <= capacity, "the output stays within the capacity");

    const std::unique_ptr<uint8_t[]> walked(new uint8_t[capacity]);
    uint32_t walkedLength = capacity;
    huffman::decompressHuffmanByWalking(walked.get(), &walkedLength, stream.data(),
                                        static_cast<uint32_t>(stream.size()));
    require(walkedLength == produced && std::equal(out.get(), out.get() + produced, walked.get()),
            "the table-driven decoder agrees with the walking one");
}

void roundTrip(uint8_t mode, std::span<const uint8_t> data) {
    const auto selector = static_cast<uint8_t>((mode & 0x7F) % huffman::SelectorCount);
    const std::vector<uint8_t> stream = test::encodeHuffman(data, selector);
    std::vector<uint8_t> out(data.size());
    auto produced = static_cast<uint32_t>(out.size());
    decompressHuffman(out.data(), &produced, stream.data(), static_cast<uint32_t>(stream.size()));
    require(produced == data.size() && std::equal(data.begin(), data.end(), out.begin()),
            "decoding gives back what was coded");
}

// One input, once the entry has taken it.
void fuzzOne(tolvane::fuzz::InputReader& input) {
    const uint8_t mode = input.byte();
    const uint32_t capacityField = input.le32();
    if ((mode & RoundTrip) != 0) {
        roundTrip(mode, input.rest());
    } else {
        decodeHostile(capacityField, input.rest());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return tolvane::fuzz::runTarget(data, size, MaxInput, fuzzOne);
}
