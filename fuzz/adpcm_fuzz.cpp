// Input: a mode byte (bit 0: two channels), a 32-bit capacity field, then the ADPCM sector,
// decoded into exactly the capacity field modulo MaxOutput + 1 bytes.

#include "compress/adpcm.h"
#include "fuzz/fuzz_input.h"

#include <memory>

namespace {

constexpr size_t MaxInput = 1u << 16;
constexpr uint32_t MaxOutput = 1u << 17; // two bytes per code byte

// One input, once the entry has taken it.
void fuzzOne(tolvane::fuzz::InputReader& input) {
    using tolvane::fuzz::require;
    const bool stereo = (input.byte() & 1) != 0;
    const uint32_t capacity = input.le32() % (MaxOutput + 1);
    const std::span<const uint8_t> sector = input.rest();
    // Exactly capacity bytes, so that the sanitizer sees any write past them.
    const std::unique_ptr<uint8_t[]> out(new uint8_t[capacity]);
    uint32_t produced = capacity;
    (stereo ? tolvane::decompressAdpcmStereo : tolvane::decompressAdpcmMono)(
        out.get(), &produced, sector.data(), static_cast<uint32_t>(sector.size()));
    require(produced <= capacity, "the output stays within the capacity");
    require(produced % 2 == 0, "the output is whole samples");
    require(produced <= 2 * sector.size(), "no more samples than the sector codes");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return tolvane::fuzz::runTarget(data, size, MaxInput, fuzzOne);
}
