// Input: a "war3mapPreview.tga" member, decoded as the summary decodes the custom preview.

#include "fuzz/fuzz_input.h"
#include "mapinfo/tga_decode.h"

#include <span>
#include <vector>

namespace {

constexpr size_t MaxInput = 1u << 20;

// One input, once the entry has taken it.
void fuzzOne(tolvane::fuzz::InputReader& input) {
    using tolvane::fuzz::require;
    // Exactly sized on the heap, so that the sanitizer sees any read past it.
    const std::span<const uint8_t> bytes = input.rest();
    const std::vector<uint8_t> file(bytes.begin(), bytes.end());
    if (const std::optional<tolvane::PreviewImage> image = tolvane::decodeTga(file)) {
        require(image->width > 0 && image->width <= tolvane::MaxTgaSide, "width within the cap");
        require(image->height > 0 && image->height <= tolvane::MaxTgaSide, "height within the cap");
        require(image->pixels.size() == size_t{image->width} * image->height * 4,
                "four bytes a pixel");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return tolvane::fuzz::runTarget(data, size, MaxInput, fuzzOne);
}
