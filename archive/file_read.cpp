#include "archive/file_read.h"

#include "archive/archive.h"
#include "archive/crypt.h"
#include "archive/library.h"
#include "compress/decompress.h"
#include "platform/lasterror.h"
#include "platform/little_endian.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace tolvane {

namespace {

// Mask bits of compression methods outside this reader's table; no decompressor for them
// exists on this platform, so a sector that names one cannot be read.
constexpr uint8_t MethodsWithoutDecompressor = 0x04 | 0x10 | 0x20;
// describeMember reports this for an imploded member, whose sectors carry no mask byte.
constexpr uint8_t PkwareMethod = 0x08;

uint32_t sectorCount(uint32_t fileSize, uint32_t sectorSize) {
    // The sum is taken in 64 bits so that a size near 2^32 cannot wrap. 10000 bytes in sectors of
    // 4096 make 3 sectors; 0 bytes make none.
    return static_cast<uint32_t>((uint64_t{fileSize} + sectorSize - 1) / sectorSize);
}

uint32_t expectedLength(uint32_t sector, uint32_t fileSize, uint32_t sectorSize) {
    // sector must be below sectorCount, or fileSize - start wraps. Sector 2 of 10000 bytes starts
    // at 8192 and holds 1808.
    const uint64_t start = uint64_t{sector} * sectorSize;
    return static_cast<uint32_t>(std::min<uint64_t>(sectorSize, fileSize - start));
}

bool hasStoredOffsetTable(uint32_t flags) {
    return (flags & (Compressed | Imploded)) != 0;
}

bool offsetsAreUsable(const ZeroedArray<uint32_t>& offsets, uint32_t sectorSize) {
    for (size_t i = 0; i + 1 < offsets.size(); ++i) {
        // The order is tested first so that the subtraction cannot wrap. The cap on each length
        // also bounds the memory readWindow takes for its run of sectors.
        if (offsets[i + 1] < offsets[i] || offsets[i + 1] - offsets[i] > sectorSize) {
            return false;
        }
    }
    return true;
}

bool readStoredOffsets(const ArchiveFile& file, uint32_t dataStart,
                       ZeroedArray<uint32_t>* offsets) {
    const uint32_t byteLength = static_cast<uint32_t>(offsets->size() * 4);
    ZeroedArray<uint8_t> raw;
    uint32_t bytesRead = 0;
    if (!raw.allocate(byteLength) ||
        !file.archive->fileHandle.readAt(dataStart, raw.data(), byteLength, &bytesRead) ||
        bytesRead != byteLength) {
        return false;
    }
    if ((file.block().flags & Encrypted) != 0) {
        // Sector s is decrypted with key + s, so the table takes the key just before that of
        // sector 0.
        decryptBlock(raw.data(), byteLength, file.key - 1);
    }
    for (size_t i = 0; i < offsets->size(); ++i) {
        (*offsets)[i] = readLE32(raw.data() + i * 4);
    }
    return true;
}

// Turns the storedLength bytes of a compressed sector into exactly expected content bytes at
// out. A method that fails, or yields any other length, fails the sector.
bool decompressMemberSector(uint32_t flags, uint8_t* out, uint32_t expected, const uint8_t* in,
                            uint32_t storedLength) {
    uint32_t produced = expected;
    if ((flags & Compressed) != 0) {
        if (storedLength == 0) {
            return false;
        }
        if ((in[0] & MethodsWithoutDecompressor) != 0) {
            return false;
        }
        return decompressSector(out, &produced, in, storedLength) && produced == expected;
    }
    // An imploded member's sector is a bare implode stream: explode it straight away, even
    // when it is only one byte shorter than its content.
    decompressPkware(out, &produced, in, storedLength);
    return produced == expected;
}

// The state of one readFile call.
struct SectorReader {
    ArchiveFile& file;
    uint32_t dataStart; // of the member's data in the archive file
    uint32_t sectorSize;
    uint32_t fileSize;
    uint32_t end;                   // one past the last sector the call delivers
    ZeroedArray<uint8_t> window;    // stored bytes of up to 16 sectors, sized on demand
    uint32_t windowFirst = 0;       // first sector whose stored bytes the window holds
    uint32_t windowEnd = 0;         // one past its last; windowFirst when it holds none
    uint32_t windowFirstOffset = 0; // sectorOffsets entry of windowFirst

    // Makes the window hold sector s's stored bytes: when it does not, reads those of s and of
    // the sectors behind it, up to 16 sectors and no further than end.
    bool fetch(uint32_t s) {
        if (s >= windowFirst && s < windowEnd) {
            return true;
        }
        const uint32_t last = std::min(s + SectorsPerWindow, end);
        windowFirst = windowEnd = s;
        const uint32_t from = file.sectorOffsets[s];
        const uint32_t span = file.sectorOffsets[last] - from;
        if (uint64_t{dataStart} + file.sectorOffsets[last] > file.archive->fileHandle.size32()) {
            return false;
        }
        if (span > window.size() && !window.allocate(span)) {
            return false;
        }
        uint32_t bytesRead = 0;
        if (!file.archive->fileHandle.readAt(uint64_t{dataStart} + from, window.data(), span,
                                             &bytesRead) ||
            bytesRead != span) {
            return false;
        }
        windowFirstOffset = from;
        windowEnd = last;
        return true;
    }

    // Writes the whole content of sector s, expected bytes, to out: decrypts its stored bytes
    // in the window and decompresses them when they are shorter than the content.
    bool decode(uint32_t s, uint32_t expected, uint8_t* out) {
        if (!fetch(s)) {
            return false;
        }
        const uint32_t storedLength = file.sectorOffsets[s + 1] - file.sectorOffsets[s];
        uint8_t* stored = window.data() + (file.sectorOffsets[s] - windowFirstOffset);
        const uint32_t flags = file.block().flags;
        if ((flags & Encrypted) != 0) {
            decryptBlock(stored, storedLength, file.key + s);
        }
        if (storedLength == expected) {
            std::memcpy(out, stored, expected);
            return true;
        }
        return decompressMemberSector(flags, out, expected, stored, storedLength);
    }

    // Copies bytes [from, to) of sector s's content to out. A sector delivered whole is
    // decoded straight into out; one delivered in part is decoded into the file's held sector
    // unless it holds it already, so that the next read, which goes on in it, decodes nothing.
    bool deliverSector(uint32_t s, uint32_t from, uint32_t to, uint8_t* out) {
        const uint32_t expected = expectedLength(s, fileSize, sectorSize);
        if (from == 0 && to == expected) {
            if (!decode(s, expected, out)) {
                std::memset(out, 0, expected);
                return false;
            }
            return true;
        }
        if (file.heldSectorIndex != s) {
            file.heldSectorIndex.reset();
            if (file.heldSector.size() < expected &&
                !file.heldSector.allocate(std::min(sectorSize, fileSize))) {
                return false;
            }
            if (!decode(s, expected, file.heldSector.data())) {
                return false;
            }
            file.heldSectorIndex = s;
        }
        std::memcpy(out, file.heldSector.data() + from, to - from);
        return true;
    }
};

void reportCount(uint32_t count, uint32_t* bytesRead, Overlapped* overlapped) {
    if (bytesRead != nullptr) {
        *bytesRead = count;
    }
    if (overlapped != nullptr) {
        overlapped->internalHigh = count;
    }
}

// An all-zero structure counts as giving no offset, and the read goes on from the current
// position. reportCount stores the count in internalHigh, so after a read that delivered bytes the
// same structure counts as set, and even offset 0 then moves the position.
bool overlappedIsSet(const Overlapped& overlapped) {
    return overlapped.internal != 0 || overlapped.internalHigh != 0 || overlapped.offset != 0 ||
           overlapped.offsetHigh != 0 || overlapped.event != nullptr;
}

// Whether something file's member needs lies past the end of the archive file: its block entry,
// its dataSkip, its offset table, or the stored bytes of its sectors (the whole content of a
// plain member).
bool reachesPastEnd(const ArchiveFile& file) {
    const Archive& archive = *file.archive;
    const uint64_t fileEnd = archive.fileHandle.size32();
    if (blockEntryPastEnd(&file)) {
        return true;
    }
    const BlockEntry& block = file.block();
    const std::optional<uint32_t> dataStart = memberDataStart(file);
    if (!dataStart) {
        return uint64_t{archive.headerOffset} + block.filePos + 4 > fileEnd;
    }
    if (!hasStoredOffsetTable(block.flags)) {
        return uint64_t{*dataStart} + block.fileSize > fileEnd;
    }
    const uint64_t tableEnd =
        *dataStart + (uint64_t{sectorCount(block.fileSize, archive.sectorSize())} + 1) * 4;
    return tableEnd > fileEnd ||
           (!file.sectorOffsets.empty() &&
            uint64_t{*dataStart} + file.sectorOffsets[file.sectorOffsets.size() - 1] > fileEnd);
}

// Ends a readFile that failed after delivering count bytes.
bool failRead(const ArchiveFile& file, uint32_t count, uint32_t* bytesRead,
              Overlapped* overlapped) {
    reportCount(count, bytesRead, overlapped);
    setLastError(ErrorFileInvalid);
    setLastCutFailure(reachesPastEnd(file) ? CutFailure::Member : CutFailure::None);
    return false;
}

} // namespace

std::optional<uint32_t> memberDataStart(const ArchiveFile& file) {
    const Archive& archive = *file.archive;
    const uint32_t start = archive.headerOffset + file.block().filePos;
    if (!archive.hasAlternateMagic()) {
        return start;
    }
    uint8_t skip[4] = {};
    uint32_t bytesRead = 0;
    if (!archive.fileHandle.readAt(start, skip, sizeof skip, &bytesRead) ||
        bytesRead != sizeof skip) {
        return std::nullopt;
    }
    // The skip counts from the start of its own four bytes: with the header at 512, filePos 32 and
    // a skip of 16, the data starts at 560.
    return start + readLE32(skip);
}

bool loadSectorOffsets(ArchiveFile& file, uint32_t dataStart) {
    if (!file.sectorOffsets.empty()) {
        return true;
    }
    const BlockEntry& block = file.block();
    const uint32_t sectorSize = file.archive->sectorSize();
    const uint32_t count = sectorCount(block.fileSize, sectorSize);
    // A table, stored or built, is never larger than the archive file can hold; this bounds
    // the memory a forged fileSize can make us take.
    if ((uint64_t{count} + 1) * 4 > file.archive->fileHandle.size32()) {
        return false;
    }
    ZeroedArray<uint32_t> offsets;
    if (!offsets.allocate(size_t{count} + 1)) {
        return false;
    }
    if (hasStoredOffsetTable(block.flags)) {
        if (!readStoredOffsets(file, dataStart, &offsets) ||
            !offsetsAreUsable(offsets, sectorSize)) {
            return false;
        }
    } else {
        for (uint32_t i = 0; i < count; ++i) {
            // i * sectorSize stays below fileSize for i below count, so the product fits 32 bits.
            offsets[i] = i * sectorSize;
        }
        offsets[count] = block.fileSize;
    }
    // Stored only after the checks have passed; a failed load leaves the table empty, and the next
    // call tries again.
    file.sectorOffsets = std::move(offsets);
    return true;
}

std::optional<uint32_t> setFilePosition(ArchiveFile& file, int32_t offset) {
    // An offset equal to fileSize is allowed; a read from there succeeds with 0 bytes.
    if (offset < 0 || static_cast<uint32_t>(offset) > file.block().fileSize) {
        return std::nullopt;
    }
    file.position = static_cast<uint32_t>(offset);
    return file.position;
}

bool blockEntryPastEnd(const ArchiveFile* file) {
    return file != nullptr && file->hashEntry->blockIndex >= file->archive->blockEntriesInFile;
}

uint32_t getFileSize(ArchiveFile* file, uint32_t* high) {
    if (file == nullptr) {
        setLastError(ErrorInvalidParameter);
        return 0xFFFFFFFF;
    }
    if (high != nullptr) {
        *high = 0;
    }
    return file->block().fileSize;
}

bool readFile(ArchiveFile* file, void* buffer, uint32_t bytesToRead, uint32_t* bytesRead,
              Overlapped* overlapped) {
    setLastCutFailure(CutFailure::None);
    if (file == nullptr || buffer == nullptr) {
        setLastError(ErrorInvalidParameter);
        return false;
    }
    if (overlapped != nullptr && overlappedIsSet(*overlapped)) {
        setFilePosition(*file, static_cast<int32_t>(overlapped->offset));
    }
    const uint32_t fileSize = file->block().fileSize;
    if (bytesToRead == 0 || file->position == fileSize) {
        reportCount(0, bytesRead, overlapped);
        return true;
    }
    const uint32_t count = std::min(bytesToRead, fileSize - file->position);
    const uint32_t sectorSize = file->archive->sectorSize();
    const std::optional<uint32_t> dataStart = memberDataStart(*file);
    if (!dataStart || !loadSectorOffsets(*file, *dataStart)) {
        return failRead(*file, 0, bytesRead, overlapped);
    }
    const uint64_t requestEnd = uint64_t{file->position} + count;
    const uint32_t first = file->position / sectorSize;
    const auto end = static_cast<uint32_t>((requestEnd + sectorSize - 1) / sectorSize);
    SectorReader reader{*file, *dataStart, sectorSize, fileSize, end, {}};
    auto* out = static_cast<uint8_t*>(buffer);
    uint32_t delivered = 0;
    for (uint32_t s = first; s < end; ++s) {
        const uint64_t sectorStart = uint64_t{s} * sectorSize;
        const auto from =
            static_cast<uint32_t>(std::max<uint64_t>(file->position, sectorStart) - sectorStart);
        const auto to = static_cast<uint32_t>(
            std::min<uint64_t>(requestEnd - sectorStart, expectedLength(s, fileSize, sectorSize)));
        if (!reader.deliverSector(s, from, to, out + delivered)) {
            return failRead(*file, delivered, bytesRead, overlapped);
        }
        delivered += to - from;
        file->position += to - from;
    }
    reportCount(delivered, bytesRead, overlapped);
    return true;
}

bool closeFile(ArchiveFile* file) {
    if (file == nullptr) {
        setLastError(ErrorInvalidParameter);
        return false;
    }
    LibraryState& state = libraryState();
    {
        // The mutex is not recursive, so the caller must not hold it. Removal under the lock lets
        // just one of two competing closes reach the delete.
        const std::lock_guard<std::mutex> hold(state.lock);
        // A handle that is not listed (closed already, or never ours) is not looked into.
        if (!state.openFiles.remove(file)) {
            return false;
        }
    }
    delete file;
    return true;
}

bool describeMember(ArchiveFile& file, MemberDescription* description) {
    const BlockEntry& block = file.block();
    *description = {block.fileSize, block.storedSize, block.flags, std::nullopt};
    if (block.fileSize == 0 || !hasStoredOffsetTable(block.flags)) {
        return true;
    }
    const std::optional<uint32_t> dataStart = memberDataStart(file);
    if (!dataStart || !loadSectorOffsets(file, *dataStart)) {
        return false;
    }
    const uint32_t sectorSize = file.archive->sectorSize();
    const uint32_t storedLength = file.sectorOffsets[1] - file.sectorOffsets[0];
    if (storedLength == expectedLength(0, block.fileSize, sectorSize)) {
        return true;
    }
    if ((block.flags & Compressed) == 0) {
        description->firstSectorMask = PkwareMethod;
        return true;
    }
    uint8_t head[4] = {};
    // Four bytes make one whole cipher word, enough to decrypt the mask byte with sector 0's key,
    // which is file.key itself. A sector shorter than that is left as stored by decryptBlock, just
    // as in deliverSector.
    const uint32_t headLength = std::min<uint32_t>(storedLength, sizeof head);
    uint32_t bytesRead = 0;
    if (headLength == 0 ||
        !file.archive->fileHandle.readAt(uint64_t{*dataStart} + file.sectorOffsets[0], head,
                                         headLength, &bytesRead) ||
        bytesRead != headLength) {
        return false;
    }
    if ((block.flags & Encrypted) != 0) {
        decryptBlock(head, headLength, file.key);
    }
    description->firstSectorMask = head[0];
    return true;
}

} // namespace tolvane
