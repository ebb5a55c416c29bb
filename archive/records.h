#pragma once

#include "archive/archive.h"
#include "platform/file_reader.h"
#include "platform/zeroed_memory.h"

#include <array>
#include <cstdint>
#include <optional>

namespace tolvane {

// Format notes. An archive starts with a 32-byte ArchiveHeader at a multiple of 512 within
// its file; every position stored inside the archive counts from that header offset. The hash
// table (16-byte HashEntry records, encrypted as one block with the hash-table key) finds a
// name's BlockEntry (16 bytes, in the block table encrypted with the block-table key), which
// gives where the member's data lies, its content length and its BlockFlags. A member's
// content is cut into sectors of sectorSize = 512 << sectorSizeShift bytes; a compressed or
// imploded member starts with a SectorOffsetTable of sectorCount + 1 offsets. All fields are
// little-endian. In an archive with the alternate magic, each member's data is preceded by a
// 32-bit dataSkip that moves its data start further.

inline constexpr uint32_t HeaderLength = 32;
inline constexpr uint32_t HeaderStep = 512; // the header lies at a multiple of this
inline constexpr uint32_t HashEntryLength = 16;
inline constexpr uint32_t BlockEntryLength = 16;
inline constexpr uint32_t SectorSizeBase = 512;
// 512 << 22 is the largest sector size that 32 bits hold; larger shifts are refused.
inline constexpr uint32_t MaxSectorSizeShift = 22;
inline constexpr uint32_t SectorsPerWindow = 16; // sectors fetched by one read-ahead read

using Magic = std::array<uint8_t, 4>;
inline constexpr Magic ArchiveMagic{0x4D, 0x50, 0x51, 0x1A};   // "MPQ" 0x1A
inline constexpr Magic AlternateMagic{0x42, 0x4E, 0x33, 0x1A}; // "BN3" 0x1A

// The fixed names whose FileKey hashes are the two table keys.
inline constexpr char HashTableName[] = "(hash table)";
inline constexpr char BlockTableName[] = "(block table)";

enum BlockFlags : uint32_t {
    Imploded = 0x00000100,    // sectors shorter than expected are bare implode streams
    Compressed = 0x00000200,  // sectors shorter than expected start with a mask byte
    Encrypted = 0x00010000,   // offset table and sectors are encrypted
    KeyAdjusted = 0x00020000, // the file key is adjusted by filePos and fileSize
    Exists = 0x80000000,      // the block holds a file
};

inline constexpr uint32_t BlockIndexFree = 0xFFFFFFFF;    // slot never used: ends a chain
inline constexpr uint32_t BlockIndexDeleted = 0xFFFFFFFE; // slot of a deleted file

struct ArchiveHeader {
    Magic magic{};
    uint32_t headerSize = 0;  // not examined
    uint32_t archiveSize = 0; // not examined
    uint16_t formatVersion = 0;
    uint16_t sectorSizeShift = 0;
    uint32_t hashTablePos = 0;  // from the header offset
    uint32_t blockTablePos = 0; // from the header offset
    uint32_t hashTableCount = 0;
    uint32_t blockTableCount = 0;
};

struct HashEntry {
    uint32_t nameCheckA = 0;
    uint32_t nameCheckB = 0;
    uint32_t locale = 0;
    uint32_t blockIndex = 0; // index into the block table, BlockIndexFree or BlockIndexDeleted
};

struct BlockEntry {
    uint32_t filePos = 0;    // from the header offset
    uint32_t storedSize = 0; // not used for reading
    uint32_t fileSize = 0;   // content length
    uint32_t flags = 0;      // BlockFlags
};

bool isArchiveMagic(const uint8_t* bytes);
ArchiveHeader decodeArchiveHeader(const uint8_t* bytes); // HeaderLength bytes
HashEntry decodeHashEntry(const uint8_t* bytes);         // HashEntryLength bytes
BlockEntry decodeBlockEntry(const uint8_t* bytes);       // BlockEntryLength bytes

// An open archive. Lives from openArchive to closeArchive, held in the library's list.
struct Archive {
    FileReader fileHandle; // the archive file
    uint32_t priority = 0; // higher is searched first
    uint32_t headerOffset = 0;
    ArchiveHeader header;
    ZeroedArray<HashEntry> hashTable;   // hashTableCount entries, decrypted
    ZeroedArray<BlockEntry> blockTable; // blockTableCount entries, decrypted; may be empty
    // The first entries of each table that lie whole within the file; the bytes of the others
    // were read as zeros before decryption.
    uint32_t hashSlotsInFile = 0;
    uint32_t blockEntriesInFile = 0;
    uint32_t openFlags = 0; // ArchiveOpenFlags as given

    uint32_t sectorSize() const { return SectorSizeBase << header.sectorSizeShift; }
    bool hasAlternateMagic() const { return header.magic == AlternateMagic; }
};

// An open member file. Lives from openFile to closeFile, held in the library's list.
struct ArchiveFile {
    Archive* archive = nullptr;           // not owned; stays open while the file is open
    const HashEntry* hashEntry = nullptr; // the matching entry in archive->hashTable
    ZeroedArray<char> name;               // the name as passed, zero-terminated
    uint32_t key = 0;                     // file key of an Encrypted file, else 0
    uint32_t position = 0;                // read position, never beyond fileSize
    ZeroedArray<uint32_t> sectorOffsets;  // loaded by the first read that needs it
    // The content of the last sector a read delivered only in part, so that reading on in
    // pieces smaller than a sector decodes each sector once; allocated by the first such read.
    ZeroedArray<uint8_t> heldSector;
    std::optional<uint32_t> heldSectorIndex; // the sector heldSector holds, none when empty

    const BlockEntry& block() const { return archive->blockTable[hashEntry->blockIndex]; }
};

} // namespace tolvane
