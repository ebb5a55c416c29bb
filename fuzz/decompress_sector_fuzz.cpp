// Input: a mode byte, a 32-bit capacity field, then the sector (mask byte first). Mode bit 0
// decodes in place (the sector copied to the end of the output buffer); mode bit 1 takes the
// capacity field modulo (sector length + 1), which gives capacities below the sector's length;
// otherwise the capacity is the sector's length plus the field modulo MaxExtraCapacity + 1.

#include "compress/decompress.h"
#include "fuzz/fuzz_input.h"

#include <cstring>
#include <memory>

namespace {

constexpr size_t MaxInput = 1u << 16;
constexpr uint32_t MaxExtraCapacity = 1u << 16;
constexpr uint8_t InPlace = 0x01;
constexpr uint8_t ShortCapacity = 0x02;

// One input, once the entry has taken it.
void fuzzOne(tolvane::fuzz::InputReader& input) {
    using tolvane::fuzz::require;
    const uint8_t mode = input.byte();
    const uint32_t capacityField = input.le32();
    const std::span<const uint8_t> sector = input.rest();
    const auto inLength = static_cast<uint32_t>(sector.size());
    const uint32_t capacity = (mode & ShortCapacity) != 0
                                  ? capacityField % (inLength + 1)
                                  : inLength + capacityField % (MaxExtraCapacity + 1);

    // Exactly capacity bytes, so that the sanitizer sees any write past them.
    const std::unique_ptr<uint8_t[]> out(new uint8_t[capacity]);
    const uint8_t* in = sector.data();
    if ((mode & InPlace) != 0 && inLength <= capacity) {
        uint8_t* placed = out.get() + (capacity - inLength);
        if (inLength != 0) {
            std::memcpy(placed, sector.data(), inLength);
        }
        in = placed;
    }
    uint32_t produced = capacity;
    const bool decoded = tolvane::decompressSector(out.get(), &produced, in, inLength);
    require(!decoded || produced <= capacity, "the output stays within the capacity");
    require(!decoded || inLength != 0, "an empty sector is refused");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return tolvane::fuzz::runTarget(data, size, MaxInput, fuzzOne);
}
