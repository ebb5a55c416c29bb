#include "archive/records.h"

#include "archive/little_endian.h"

#include <algorithm>

namespace tolvane {

namespace {
// Field offsets of the header.
constexpr uint32_t kMagicPos = 0;
constexpr uint32_t kHeaderSizePos = 4;
constexpr uint32_t kArchiveSizePos = 8;
constexpr uint32_t kFormatVersionPos = 12;
constexpr uint32_t kSectorSizeShiftPos = 14;
constexpr uint32_t kHashTablePosPos = 16;
constexpr uint32_t kBlockTablePosPos = 20;
constexpr uint32_t kHashTableCountPos = 24;
constexpr uint32_t kBlockTableCountPos = 28;
} // namespace

bool isArchiveMagic(const uint8_t* bytes) {
    return std::equal(kArchiveMagic.begin(), kArchiveMagic.end(), bytes) ||
           std::equal(kAlternateMagic.begin(), kAlternateMagic.end(), bytes);
}

ArchiveHeader decodeArchiveHeader(const uint8_t* bytes) {
    ArchiveHeader header;
    std::copy_n(bytes + kMagicPos, header.magic.size(), header.magic.begin());
    header.headerSize = readLE32(bytes + kHeaderSizePos);
    header.archiveSize = readLE32(bytes + kArchiveSizePos);
    header.formatVersion = readLE16(bytes + kFormatVersionPos);
    header.sectorSizeShift = readLE16(bytes + kSectorSizeShiftPos);
    header.hashTablePos = readLE32(bytes + kHashTablePosPos);
    header.blockTablePos = readLE32(bytes + kBlockTablePosPos);
    header.hashTableCount = readLE32(bytes + kHashTableCountPos);
    header.blockTableCount = readLE32(bytes + kBlockTableCountPos);
    return header;
}

HashEntry decodeHashEntry(const uint8_t* bytes) {
    return {readLE32(bytes), readLE32(bytes + 4), readLE32(bytes + 8), readLE32(bytes + 12)};
}

BlockEntry decodeBlockEntry(const uint8_t* bytes) {
    return {readLE32(bytes), readLE32(bytes + 4), readLE32(bytes + 8), readLE32(bytes + 12)};
}

} // namespace tolvane
