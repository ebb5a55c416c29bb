// Input: a "war3mapMap.blp" member, decoded into the preview image as the summary does it: the
// block is the member read whole, its count the member's length.

#include "fuzz/fuzz_input.h"
#include "mapinfo/minimap.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace {

constexpr size_t MaxInput = 1u << 18;

// One input, once the entry has taken it.
void fuzzOne(tolvane::fuzz::InputReader& input) {
    // Both on the heap and exactly sized, so that the sanitizer sees any access past them.
    static const std::unique_ptr<tolvane::MinimapImage> image =
        std::make_unique<tolvane::MinimapImage>();
    const std::span<const uint8_t> member = input.rest();
    std::vector<uint8_t> block(member.begin(), member.end());
    tolvane::decodePreview(block, block.size(), *image);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return tolvane::fuzz::runTarget(data, size, MaxInput, fuzzOne);
}
