#pragma once

#include "archive/records.h"

#include <cstdint>
#include <optional>

namespace tolvane {

// Where file's member data starts in the archive file: header offset + filePos, plus the
// dataSkip stored there in an archive with the alternate magic. None when the dataSkip cannot
// be read whole.
std::optional<uint32_t> memberDataStart(const ArchiveFile& file);

// Makes sure file.sectorOffsets holds the member's SectorOffsetTable: read at dataStart (and
// decrypted with key - 1) for a Compressed or Imploded member, built for a plain one. The
// table is kept only when it is whole, never decreasing and no stored length exceeds the
// sector size. False otherwise, or when memory cannot be had.
bool loadSectorOffsets(ArchiveFile& file, uint32_t dataStart);

// Moves file's read position to offset; none (position unchanged) when offset is negative or
// beyond the member's size.
std::optional<uint32_t> setFilePosition(ArchiveFile& file, int32_t offset);

// What `ls -l` shows of an open member.
struct MemberDescription {
    uint32_t fileSize = 0;
    uint32_t storedSize = 0;
    uint32_t flags = 0;                     // BlockFlags
    std::optional<uint8_t> firstSectorMask; // mask of a compressed first sector (0x08 for an
                                            // imploded one); none when it is stored or absent
};

// Fills description from file's block and, for a compressed member, its first sector. False
// when the offset table or the first sector cannot be read.
bool describeMember(ArchiveFile& file, MemberDescription* description);

} // namespace tolvane
