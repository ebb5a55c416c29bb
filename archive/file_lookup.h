#pragma once

#include "archive/records.h"

#include <cstdint>

namespace tolvane {

struct ArchiveMatch {
    Archive* archive = nullptr;
    const HashEntry* entry = nullptr;
};

// In each of the calls below, *ranPastEnd, when given, is set when the search went through a
// slot that lies past the end of its archive's file (see Archive::hashSlotsInFile) and left
// as it was otherwise.

// The first open archive, in search order, whose hash table holds name; {} when none does.
// The caller holds the library's lock.
ArchiveMatch findFileInArchives(const char* name, bool* ranPastEnd = nullptr);

// The entry for name in archive's hash table, the other open archives left out; nullptr when
// archive holds none.
const HashEntry* findFileInArchive(const Archive& archive, const char* name,
                                   bool* ranPastEnd = nullptr);

// Walks archive's hash chain from slot start: the first slot with both name checks and the
// whole locale word equal that is not deleted, or nullptr when a free slot or a full turn
// around the table comes first.
const HashEntry* probeHashTable(const Archive& archive, uint32_t start, uint32_t checkA,
                                uint32_t checkB, uint32_t locale, bool* ranPastEnd = nullptr);

// The file key: the FileKey hash of the part of name behind its last backslash, adjusted by
// the block's filePos and fileSize when the block is KeyAdjusted.
uint32_t computeFileKey(const BlockEntry& block, const char* name);

} // namespace tolvane
