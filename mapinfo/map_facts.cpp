#include "mapinfo/map_facts.h"

#include "archive/archive.h"
#include "platform/little_endian.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace tolvane {
namespace {

// The header in front of the archive.
constexpr size_t MapHeaderSize = 512;
constexpr std::string_view MapHeaderMagic = "HM3W";
constexpr size_t MapNamePos = 8; // after the magic and one 32-bit word

// The maximum of players in the first count bytes of a map file.
std::optional<uint32_t> maxPlayersInHeader(const std::array<uint8_t, MapHeaderSize>& header,
                                           uint32_t count) {
    // Fewer than eight bytes would make the name search below start past its end.
    if (count < MapNamePos ||
        std::memcmp(header.data(), MapHeaderMagic.data(), MapHeaderMagic.size()) != 0) {
        return std::nullopt;
    }
    const auto end = header.begin() + count;
    const auto terminator = std::find(header.begin() + MapNamePos, end, uint8_t{0});
    // With the name "Abc" the terminator is byte 11, the flags start at 12 and the maximum at 16,
    // so count must be at least 20.
    const size_t flagsPos = static_cast<size_t>(terminator - header.begin()) + 1;
    const size_t maxPlayersPos = flagsPos + 4;
    if (terminator == end || maxPlayersPos + 4 > count) {
        return std::nullopt;
    }
    return readLE32(header.data() + maxPlayersPos);
}

} // namespace

std::optional<uint32_t> readMaxPlayers(Archive& archive) {
    std::array<uint8_t, MapHeaderSize> header{};
    uint32_t count = 0;
    if (!readArchiveFileAt(&archive, 0, header.data(), MapHeaderSize, &count)) {
        return std::nullopt;
    }
    return maxPlayersInHeader(header, count);
}

} // namespace tolvane
