// Input: a "war3mapPreview.tga" member, decoded as the summary decodes the custom preview.

#include "fuzz/fuzz_input.h"
#include "mapinfo/tga_decode.h"

#include <span>
#include <vector>

namespace {

constexpr size_t MaxInput = 1u << 20;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using tolvane::fuzz::require;
    if (size > MaxInput) {
        return 0;
    }
    // Exactly sized on the heap, so that the sanitizer sees any read past it.
    const std::vector<uint8_t> file(data, data + size);
    if (const std::optional<tolvane::PreviewImage> image = tolvane::decodeTga(file)) {
        require(image->width > 0 && image->width <= tolvane::MaxTgaSide, "width within the cap");
        require(image->height > 0 && image->height <= tolvane::MaxTgaSide, "height within the cap");
        require(image->pixels.size() == size_t{image->width} * image->height * 4,
                "four bytes a pixel");
    }
    return 0;
}
