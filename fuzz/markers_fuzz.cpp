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

// One input, once the entry has taken it.
void fuzzOne(tolvane::fuzz::InputReader& input) {
    using tolvane::fuzz::require;
    // On the heap and exactly sized, so that the sanitizer sees any access past it.
    static const std::unique_ptr<tolvane::MinimapImage> image =
        std::make_unique<tolvane::MinimapImage>();
    const std::span<const uint8_t> member = input.rest();
    const std::vector<tolvane::StartLocation> locations = tolvane::drawStartMarkers(member, *image);
    const size_t recordsHeld =
        member.size() < FirstIconPos ? 0 : (member.size() - FirstIconPos) / IconSize;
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
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return tolvane::fuzz::runTarget(data, size, MaxInput, fuzzOne);
}
