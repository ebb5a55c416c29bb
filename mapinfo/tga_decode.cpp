// The one user of stb_image in the program.
#include "mapinfo/tga_decode.h"

#include "mapinfo/stb_image_tga.h"

#include <climits>
#include <cstring>

namespace tolvane {

// Ties stb_image's own side limit to MaxTgaSide, so changing one without the other stops the
// build.
static_assert(STBI_MAX_DIMENSIONS == MaxTgaSide);

std::optional<PreviewImage> decodeTga(std::span<const uint8_t> file) {
    // stb_image takes the length as an int, so a larger span has to be turned away before the cast
    // below.
    if (file.empty() || file.size() > static_cast<size_t>(INT_MAX)) {
        return std::nullopt;
    }
    const auto* bytes = reinterpret_cast<const stbi_uc*>(file.data());
    const int length = static_cast<int>(file.size());
    int width = 0;
    int height = 0;
    int components = 0;
    // The header alone: nothing is allocated before the size is known to be within the cap.
    if (stbi_info_from_memory(bytes, length, &width, &height, &components) == 0 || width <= 0 ||
        height <= 0 || static_cast<uint32_t>(width) > MaxTgaSide ||
        static_cast<uint32_t>(height) > MaxTgaSide) {
        return std::nullopt;
    }
    // The last argument asks for a fixed channel count whatever the file stores. components still
    // receives the file's own count, so the copy below must not be sized by it.
    stbi_uc* decoded = stbi_load_from_memory(bytes, length, &width, &height, &components,
                                             static_cast<int>(PreviewImage::BytesPerPixel));
    if (decoded == nullptr) {
        return std::nullopt;
    }
    PreviewImage image;
    image.width = static_cast<uint32_t>(width);
    image.height = static_cast<uint32_t>(height);
    // The pixels are copied out before stbi_image_free releases the buffer they came from.
    image.pixels.assign(decoded,
                        decoded + size_t{image.width} * image.height * PreviewImage::BytesPerPixel);
    stbi_image_free(decoded);
    return image;
}

} // namespace tolvane
