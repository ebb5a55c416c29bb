/*
 * Finds named members through the archives' hash tables and turns a match into an open file
 * handle. Both open functions take the library's lock, check their arguments, prepare a place in
 * the open-file list and look the name up; openMatchedFile then checks the block, derives the key
 * and lists the handle. The lock is held throughout, so the lookup and the insertion see the same
 * set of archives.
 */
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

const HashEntry* findFileInArchive(const Archive& archive, const char* name) {
    // The slot count must not be 0. A hash of 0x1234 in a table of 0x400 slots starts at slot
    // 0x234. The name itself is not compared; the two check hashes and the locale stand in for it.
    const uint32_t start = hashString(name, TableOffset) % archive.header.hashTableCount;
    return probeHashTable(archive, start, hashString(name, NameCheckA),
                          hashString(name, NameCheckB), libraryState().currentLocale);
}

ArchiveMatch findFileInArchives(const char* name) {
    const HandleList<Archive>& archives = libraryState().openArchives;
    for (size_t i = 0; i < archives.size(); ++i) {
        Archive* archive = archives.at(i);
        // The first hit ends the search even if openMatchedFile then rejects its block; later
        // archives are not tried.
        if (const HashEntry* entry = findFileInArchive(*archive, name)) {
            return {archive, entry};
        }
    }
    return {};
}

const HashEntry* probeHashTable(const Archive& archive, uint32_t start, uint32_t checkA,
                                uint32_t checkB, uint32_t locale) {
    const uint32_t count = archive.header.hashTableCount;
    uint32_t slot = start;
    do {
        const HashEntry& entry = archive.hashTable[slot];
        // A deleted slot is walked past, so a removed entry must be marked deleted, not free, or
        // entries further along its chain are lost. With 8 slots and start 6 the walk goes 6, 7, 0
        // and on to 5.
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

// Opens the member that the lookup for name found (none when match has no entry) and lists
// it in the place nextList prepared. The caller holds the library's lock.
bool openMatchedFile(const ArchiveMatch& match, const char* name,
                     ZeroedArray<ArchiveFile*>&& nextList, ArchiveFile** file) {
    // This test must come before name is used, since openFile can pass a null name along with an
    // empty match.
    if (match.entry == nullptr || match.archive->header.blockTableCount == 0) {
        setLastError(ErrorFileNotFound);
        return false;
    }
    // A block index past the block table names no usable entry.
    if (match.entry->blockIndex >= match.archive->header.blockTableCount) {
        setLastError(ErrorFileInvalid);
        return false;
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
        setLastError(ErrorFileInvalid);
        return false;
    }
    if ((block.flags & Encrypted) != 0) {
        opened->key = computeFileKey(block, name);
        if (opened->key == 0) {
            setLastError(ErrorFileInvalid);
            return false;
        }
    }
    *file = opened.get();
    // The list takes ownership here; the earlier returns free the handle through opened and leave
    // *file untouched.
    libraryState().openFiles.insert(std::move(nextList), opened.release());
    return true;
}

} // namespace

bool openFile(const char* name, ArchiveFile** file) {
    LibraryState& state = libraryState();
    const std::lock_guard<std::mutex> hold(state.lock);
    // A null name gets through while no archive is open and then counts as a file not found.
    if (file == nullptr || (name == nullptr && !state.openArchives.empty())) {
        setLastError(ErrorInvalidParameter);
        return false;
    }
    ZeroedArray<ArchiveFile*> nextList;
    if (!state.openFiles.prepareInsert(&nextList)) {
        return false;
    }
    const ArchiveMatch match = name == nullptr ? ArchiveMatch{} : findFileInArchives(name);
    return openMatchedFile(match, name, std::move(nextList), file);
}

bool openFileInArchive(Archive* archive, const char* name, ArchiveFile** file) {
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
    const HashEntry* entry = findFileInArchive(*archive, name);
    return openMatchedFile({entry == nullptr ? nullptr : archive, entry}, name, std::move(nextList),
                           file);
}

} // namespace tolvane
