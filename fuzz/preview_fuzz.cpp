// Input: a "war3mapMap.blp" member, decoded into the preview image as the summary does it: the
// block is the member read whole, its count the member's length.

#include "mapinfo/minimap.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr size_t MaxInput = 1u << 18;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > MaxInput) {
        return 0;
    }
    // Both on the heap and exactly sized, so that the sanitizer sees any access past them.
    static const std::unique_ptr<tolvane::MinimapImage> image =
        std::make_unique<tolvane::MinimapImage>();
    std::vector<uint8_t> block(data, data + size);
    tolvane::decodePreview(block, block.size(), *image);
    return 0;
}
