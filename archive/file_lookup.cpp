#include "archive/file_lookup.h"

#include "archive/archive.h"
#include "archive/crypt.h"
#include "archive/library.h"
#include "platform/lasterror.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <new>

namespace tolvane {

const HashEntry* findFileInArchive(const Archive& archive, const char* name, bool* ranPastEnd) {
    const uint32_t start = hashString(name, TableOffset) % archive.header.hashTableCount;
    return probeHashTable(archive, start, hashString(name, NameCheckA),
                          hashString(name, NameCheckB), libraryState().currentLocale, ranPastEnd);
}

ArchiveMatch findFileInArchives(const char* name, bool* ranPastEnd) {
    const HandleList<Archive>& archives = libraryState().openArchives;
    for (size_t i = 0; i < archives.size(); ++i) {
        Archive* archive = archives.at(i);
        if (const HashEntry* entry = findFileInArchive(*archive, name, ranPastEnd)) {
            return {archive, entry};
        }
    }
    return {};
}

const HashEntry* probeHashTable(const Archive& archive, uint32_t start, uint32_t checkA,
                                uint32_t checkB, uint32_t locale, bool* ranPastEnd) {
    const uint32_t count = archive.header.hashTableCount;
    uint32_t slot = start;
    do {
        if (slot >= archive.hashSlotsInFile && ranPastEnd != nullptr) {
            *ranPastEnd = true;
        }
        const HashEntry& entry = archive.hashTable[slot];
        if (entry.blockIndex == BlockIndexFree) {
            return nullptr;
        }
        if (entry.nameCheckA == checkA && entry.nameCheckB == checkB && entry.locale == locale &&
            entry.blockIndex != BlockIndexDeleted) {
            return &entry;
        }
        slot = (slot + 1) % count;
    } while (slot != start);
    return nullptr;
}

uint32_t computeFileKey(const BlockEntry& block, const char* name) {
    uint32_t key = hashString(name, FileKey);
    if ((block.flags & KeyAdjusted) != 0) {
        // Hash 0x100, filePos 0x20 and fileSize 3 give 0x120 ^ 3 = 0x123; the sum may wrap.
        key = (key + block.filePos) ^ block.fileSize;
    }
    return key;
}

namespace {

// Fails an open with error code, telling a member whose block entry lies past the end of the
// file apart.
bool refuseMatch(const ArchiveMatch& match, uint32_t code) {
    setLastError(code);
    const uint32_t blockIndex = match.entry->blockIndex;
    if (code == ErrorFileInvalid && blockIndex < match.archive->header.blockTableCount &&
        blockIndex >= match.archive->blockEntriesInFile) {
        setLastCutFailure(CutFailure::Member);
    }
    return false;
}

// Opens the member that the lookup for name found (none when match has no entry; the search
// went past the end of a file when ranPastEnd) and lists it in the place nextList prepared.
// The caller holds the library's lock.
bool openMatchedFile(const ArchiveMatch& match, bool ranPastEnd, const char* name,
                     ZeroedArray<ArchiveFile*>&& nextList, ArchiveFile** file) {
    if (match.entry == nullptr) {
        setLastError(ErrorFileNotFound);
        setLastCutFailure(ranPastEnd ? CutFailure::HashTable : CutFailure::None);
        return false;
    }
    if (match.archive->header.blockTableCount == 0) {
        return refuseMatch(match, ErrorFileNotFound);
    }
    // A block index past the block table names no usable entry.
    if (match.entry->blockIndex >= match.archive->header.blockTableCount) {
        return refuseMatch(match, ErrorFileInvalid);
    }
    std::unique_ptr<ArchiveFile> opened(new (std::nothrow) ArchiveFile{});
    if (opened == nullptr) {
        return false;
    }
    const size_t nameLength = std::strlen(name);
    if (!opened->name.allocate(nameLength + 1)) {
        return false;
    }
    std::memcpy(opened->name.data(), name, nameLength);
    opened->archive = match.archive;
    opened->hashEntry = match.entry;
    const BlockEntry& block = opened->block();
    if ((block.flags & Exists) == 0) {
        return refuseMatch(match, ErrorFileInvalid);
    }
    if ((block.flags & Encrypted) != 0) {
        opened->key = computeFileKey(block, name);
        if (opened->key == 0) {
            return refuseMatch(match, ErrorFileInvalid);
        }
    }
    *file = opened.get();
    libraryState().openFiles.insert(std::move(nextList), opened.release());
    return true;
}

} // namespace

bool openFile(const char* name, ArchiveFile** file) {
    setLastCutFailure(CutFailure::None);
    LibraryState& state = libraryState();
    const std::lock_guard<std::mutex> hold(state.lock);
    if (file == nullptr || (name == nullptr && !state.openArchives.empty())) {
        setLastError(ErrorInvalidParameter);
        return false;
    }
    ZeroedArray<ArchiveFile*> nextList;
    if (!state.openFiles.prepareInsert(&nextList)) {
        return false;
    }
    bool ranPastEnd = false;
    const ArchiveMatch match =
        name == nullptr ? ArchiveMatch{} : findFileInArchives(name, &ranPastEnd);
    return openMatchedFile(match, ranPastEnd, name, std::move(nextList), file);
}

bool openFileInArchive(Archive* archive, const char* name, ArchiveFile** file) {
    setLastCutFailure(CutFailure::None);
    LibraryState& state = libraryState();
    const std::lock_guard<std::mutex> hold(state.lock);
    if (archive == nullptr || name == nullptr || file == nullptr ||
        !state.openArchives.contains(archive)) {
        setLastError(ErrorInvalidParameter);
        return false;
    }
    ZeroedArray<ArchiveFile*> nextList;
    if (!state.openFiles.prepareInsert(&nextList)) {
        return false;
    }
    bool ranPastEnd = false;
    const HashEntry* entry = findFileInArchive(*archive, name, &ranPastEnd);
    return openMatchedFile({entry == nullptr ? nullptr : archive, entry}, ranPastEnd, name,
                           std::move(nextList), file);
}

} // namespace tolvane
