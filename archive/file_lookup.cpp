#include "archive/file_lookup.h"

#include "archive/archive.h"
#include "archive/crypt.h"
#include "archive/library.h"
#include "platform/lasterror.h"

#include <cstring>
#include <new>

namespace tolvane {

ArchiveMatch findFileInArchives(const char* name) {
    LibraryState& state = libraryState();
    for (size_t i = 0; i < state.openArchives.size(); ++i) {
        Archive* archive = state.openArchives.at(i);
        const uint32_t start = hashString(name, TableOffset) % archive->header.hashTableCount;
        const HashEntry* entry = probeHashTable(*archive, start, hashString(name, NameCheckA),
                                                hashString(name, NameCheckB), state.currentLocale);
        if (entry != nullptr) {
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
        key = (key + block.filePos) ^ block.fileSize;
    }
    return key;
}

bool openFile(const char* name, ArchiveFile** file) {
    LibraryState& state = libraryState();
    if (file == nullptr || (name == nullptr && !state.openArchives.empty())) {
        setLastError(ErrorInvalidParameter);
        return false;
    }
    ZeroedArray<ArchiveFile*> nextList;
    if (!state.openFiles.prepareInsert(&nextList)) {
        return false;
    }
    const ArchiveMatch match = name == nullptr ? ArchiveMatch{} : findFileInArchives(name);
    if (match.entry == nullptr || match.archive->header.blockTableCount == 0) {
        setLastError(ErrorFileNotFound);
        return false;
    }
    // A block index past the block table names no usable entry.
    if (match.entry->blockIndex >= match.archive->header.blockTableCount) {
        setLastError(ErrorFileInvalid);
        return false;
    }
    auto* opened = new (std::nothrow) ArchiveFile{};
    if (opened == nullptr) {
        return false;
    }
    const size_t nameLength = std::strlen(name);
    if (!opened->name.allocate(nameLength + 1)) {
        delete opened;
        return false;
    }
    std::memcpy(opened->name.data(), name, nameLength);
    opened->archive = match.archive;
    opened->hashEntry = match.entry;
    const BlockEntry& block = opened->block();
    if ((block.flags & Exists) == 0) {
        delete opened;
        setLastError(ErrorFileInvalid);
        return false;
    }
    if ((block.flags & Encrypted) != 0) {
        opened->key = computeFileKey(block, name);
        if (opened->key == 0) {
            delete opened;
            setLastError(ErrorFileInvalid);
            return false;
        }
    }
    state.openFiles.insert(std::move(nextList), opened);
    *file = opened;
    return true;
}

} // namespace tolvane
