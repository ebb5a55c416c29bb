#include "mapinfo/minimap.h"

#include "mapinfo/jpeg_decode.h"
#include "platform/windowsystem.h"

#include <algorithm>
#include <cstring>

namespace tolvane {
namespace {

uint32_t readLE32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// "war3mapMap.blp"
constexpr size_t FirstMipmapOffsetPos = 28;
constexpr size_t SharedHeaderPos = 160;
constexpr size_t SharedHeaderSize = 624;
constexpr size_t SharedHeaderEnd = SharedHeaderPos + SharedHeaderSize; // 784

// "war3map.mmp"
constexpr size_t IconCountPos = 4;
constexpr size_t FirstIconPos = 8;
constexpr size_t IconSize = 16;
constexpr uint8_t StartLocationIcon = 2;
constexpr size_t IconXPos = 4;
constexpr size_t IconYPos = 8;
constexpr size_t IconColourPos = 12;

// Marker limits on the linear pixel index, both excluded, and the marker's pixels as linear
// offsets from its centre.
constexpr uint32_t MarkerIndexAbove = 514;
constexpr uint32_t MarkerIndexBelow = 65022;
constexpr std::array<int, 13> MarkerOffsets = {0,   -1,  1,    -256, -257, -255, 256,
                                               255, 257, -514, -510, 510,  514};

} // namespace

MinimapImage& minimapImage() {
    static MinimapImage image;
    return image;
}

void decodePreview(std::span<uint8_t> block, size_t count, MinimapImage& image) {
    count = std::min(count, block.size());
    if (count < SharedHeaderEnd) {
        return;
    }
    const size_t firstMipmap = readLE32(block.data() + FirstMipmapOffsetPos);
    if (firstMipmap < SharedHeaderSize || firstMipmap > count) {
        return;
    }
    std::array<uint8_t, SharedHeaderSize> header;
    std::memcpy(header.data(), block.data() + SharedHeaderPos, SharedHeaderSize);
    const size_t streamStart = firstMipmap - SharedHeaderSize;
    std::memcpy(block.data() + streamStart, header.data(), SharedHeaderSize);
    decodeJpeg(block.data() + streamStart, count - streamStart, image.pixels.data(),
               image.pixels.size());
}

std::vector<StartLocation> drawStartMarkers(std::span<const uint8_t> member, MinimapImage& image) {
    std::vector<StartLocation> locations;
    if (member.size() < FirstIconPos) {
        return locations;
    }
    const size_t recordsHeld = (member.size() - FirstIconPos) / IconSize;
    const size_t count = std::min<size_t>(readLE32(member.data() + IconCountPos), recordsHeld);
    for (size_t r = 0; r < count; ++r) {
        const uint8_t* record = member.data() + FirstIconPos + r * IconSize;
        if (record[0] != StartLocationIcon) {
            continue;
        }
        StartLocation location;
        location.x = readLE32(record + IconXPos);
        location.y = readLE32(record + IconYPos);
        std::memcpy(location.colour.data(), record + IconColourPos, location.colour.size());
        // The byte offset wraps at 32 bits like the linear index it comes from.
        const uint32_t offset = 4u * (256u * location.y + location.x);
        const uint32_t index = offset / 4u;
        location.drawn = index > MarkerIndexAbove && index < MarkerIndexBelow;
        if (location.drawn) {
            for (const int step : MarkerOffsets) {
                const size_t pixel = static_cast<size_t>(static_cast<int64_t>(index) + step);
                std::memcpy(image.pixels.data() + pixel * MinimapImage::BytesPerPixel,
                            location.colour.data(), location.colour.size());
            }
        }
        locations.push_back(location);
    }
    return locations;
}

void paintMinimap(WindowSystem& window) {
    window.drawMinimap(minimapImage().pixels.data());
}

} // namespace tolvane
