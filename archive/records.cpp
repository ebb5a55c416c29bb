/*
 * Copies raw header and table-entry bytes into structs field by field, so struct padding plays no
 * part. Nothing here checks lengths or values: callers pass enough bytes, with table entries
 * already decrypted, and judge the results themselves.
 */
#include "archive/records.h"

#include "platform/little_endian.h"

#include <algorithm>

namespace tolvane {

namespace {
// Field offsets of the header.
constexpr uint32_t MagicPos = 0;
constexpr uint32_t HeaderSizePos = 4;
constexpr uint32_t ArchiveSizePos = 8;
constexpr uint32_t FormatVersionPos = 12;
constexpr uint32_t SectorSizeShiftPos = 14;
constexpr uint32_t HashTablePosPos = 16;
constexpr uint32_t BlockTablePosPos = 20;
constexpr uint32_t HashTableCountPos = 24;
constexpr uint32_t BlockTableCountPos = 28;
} // namespace

// May read up to four bytes, so the caller must have that many.
bool isArchiveMagic(const uint8_t* bytes) {
    return std::equal(ArchiveMagic.begin(), ArchiveMagic.end(), bytes) ||
           std::equal(AlternateMagic.begin(), AlternateMagic.end(), bytes);
}

ArchiveHeader decodeArchiveHeader(const uint8_t* bytes) {
    ArchiveHeader header;
    std::copy_n(bytes + MagicPos, header.magic.size(), header.magic.begin());
    header.headerSize = readLE32(bytes + HeaderSizePos);
    header.archiveSize = readLE32(bytes + ArchiveSizePos);
    // These two fields are 16 bits wide; a 32-bit read at 12 would take in the shift at 14 too.
    header.formatVersion = readLE16(bytes + FormatVersionPos);
    header.sectorSizeShift = readLE16(bytes + SectorSizeShiftPos);
    header.hashTablePos = readLE32(bytes + HashTablePosPos);
    header.blockTablePos = readLE32(bytes + BlockTablePosPos);
    header.hashTableCount = readLE32(bytes + HashTableCountPos);
    header.blockTableCount = readLE32(bytes + BlockTableCountPos);
    return header;
}

// The values fill HashEntry in declaration order, so reordering its members would silently swap
// them.
HashEntry decodeHashEntry(const uint8_t* bytes) {
    return {readLE32(bytes), readLE32(bytes + 4), readLE32(bytes + 8), readLE32(bytes + 12)};
}

BlockEntry decodeBlockEntry(const uint8_t* bytes) {
    return {readLE32(bytes), readLE32(bytes + 4), readLE32(bytes + 8), readLE32(bytes + 12)};
}

} // namespace tolvane
