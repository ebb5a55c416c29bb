#include "mapinfo/minimap.h"

#include "mapinfo/jpeg_codec.h"
#include "platform/little_endian.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace tolvane {
namespace {

// "war3mapMap.blp"
constexpr size_t FirstMipmapOffsetPos = 28;
constexpr size_t FirstMipmapSizePos = 92;
constexpr size_t SharedHeaderLengthPos = 156;
constexpr size_t SharedHeaderPos = 160;
// The header length assumed when the stated values do not fit in the member.
constexpr size_t FallbackHeaderSize = 624;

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

// The linear index of a marker's centre: its byte offset 4 (256 y + x) wraps at 32 bits like
// the index it comes from.
uint32_t markerIndex(const StartLocation& location) {
    const uint32_t offset = 4u * (256u * location.y + location.x);
    return offset / 4u;
}

} // namespace

namespace {

// Where the preview's JPEG stream is re-joined: the shared header of headerLength bytes at
// offset 160 goes in front of the first mipmap's data [mipmapStart, mipmapEnd).
struct PreviewLayout {
    size_t headerLength;
    size_t mipmapStart;
    size_t mipmapEnd;
};

// The layout the member states, when it lies within its first count bytes with the mipmap
// after the header; none otherwise.
std::optional<PreviewLayout> statedLayout(const uint8_t* blp, size_t count) {
    const uint64_t headerLength = readLE32(blp + SharedHeaderLengthPos);
    const uint64_t mipmapStart = readLE32(blp + FirstMipmapOffsetPos);
    const uint64_t mipmapSize = readLE32(blp + FirstMipmapSizePos);
    if (headerLength == 0 || mipmapSize == 0 || SharedHeaderPos + headerLength > mipmapStart ||
        mipmapStart + mipmapSize > count) {
        return std::nullopt;
    }
    return PreviewLayout{headerLength, mipmapStart, mipmapStart + mipmapSize};
}

// The fixed layout: a 624-byte header, the first mipmap running to the end of the member.
std::optional<PreviewLayout> fallbackLayout(const uint8_t* blp, size_t count) {
    const size_t mipmapStart = readLE32(blp + FirstMipmapOffsetPos);
    if (count < SharedHeaderPos + FallbackHeaderSize || mipmapStart < FallbackHeaderSize ||
        mipmapStart > count) {
        return std::nullopt;
    }
    return PreviewLayout{FallbackHeaderSize, mipmapStart, count};
}

} // namespace

tl::expected<void, std::string> decodePreview(std::span<uint8_t> block, size_t count,
                                              MinimapImage& image) {
    count = std::min(count, block.size());
    std::optional<PreviewLayout> layout;
    if (count >= SharedHeaderPos) {
        layout = statedLayout(block.data(), count);
        if (!layout) {
            layout = fallbackLayout(block.data(), count);
        }
    }
    if (!layout) {
        return tl::unexpected(std::string(NoJpegStreamProblem));
    }
    // The header moves in front of the mipmap; memmove keeps an overlapping move correct.
    const size_t streamStart = layout->mipmapStart - layout->headerLength;
    std::memmove(block.data() + streamStart, block.data() + SharedHeaderPos, layout->headerLength);
    std::string message;
    const size_t decoded = decodeJpeg(block.data() + streamStart, layout->mipmapEnd - streamStart,
                                      image.pixels.data(), image.pixels.size(), &message);
    if (decoded == 0 && message.empty()) {
        message = PictureTooLargeProblem;
    }
    if (!message.empty()) {
        return tl::unexpected(std::move(message));
    }
    return {};
}

std::vector<StartLocation> readStartLocations(std::span<const uint8_t> member) {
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
        const uint32_t index = markerIndex(location);
        location.drawn = index > MarkerIndexAbove && index < MarkerIndexBelow;
        locations.push_back(location);
    }
    return locations;
}

std::vector<StartLocation> drawStartMarkers(std::span<const uint8_t> member, MinimapImage& image) {
    std::vector<StartLocation> locations = readStartLocations(member);
    for (const StartLocation& location : locations) {
        if (!location.drawn) {
            continue;
        }
        const uint32_t index = markerIndex(location);
        for (const int step : MarkerOffsets) {
            const size_t pixel = static_cast<size_t>(static_cast<int64_t>(index) + step);
            std::memcpy(image.pixels.data() + pixel * MinimapImage::BytesPerPixel,
                        location.colour.data(), location.colour.size());
        }
    }
    return locations;
}

} // namespace tolvane
