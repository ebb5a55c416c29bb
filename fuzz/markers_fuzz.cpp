// Input: a "war3map.mmp" member, whose start markers are drawn over the preview image.

#include "fuzz/fuzz_input.h"
#include "mapinfo/minimap.h"

#include <cstring>
#include <memory>
#include <span>
#include <vector>

namespace {

constexpr size_t MaxInput = 1u << 16;
constexpr size_t FirstIconPos = 8;
constexpr size_t IconSize = 16;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using tolvane::fuzz::require;
    if (size > MaxInput) {
        return 0;
    }
    // On the heap and exactly sized, so that the sanitizer sees any access past it.
    static const std::unique_ptr<tolvane::MinimapImage> image =
        std::make_unique<tolvane::MinimapImage>();
    const std::vector<tolvane::StartLocation> locations =
        tolvane::drawStartMarkers(std::span<const uint8_t>(data, size), *image);
    const size_t recordsHeld = size < FirstIconPos ? 0 : (size - FirstIconPos) / IconSize;
    require(locations.size() <= recordsHeld, "only records within the member are read");
    // The last marker drawn is drawn over everything before it: its centre shows its colour.
    for (auto location = locations.rbegin(); location != locations.rend(); ++location) {
        if (location->drawn) {
            const uint32_t index = (4u * (256u * location->y + location->x)) / 4u;
            require(std::memcmp(image->pixels.data() + size_t{index} * 4, location->colour.data(),
                                location->colour.size()) == 0,
                    "the last marker drawn shows its colour at its centre");
            break;
        }
    }
    return 0;
}
