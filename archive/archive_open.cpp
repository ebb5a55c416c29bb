#include "archive/archive_open.h"

#include "archive/archive.h"
#include "archive/crypt.h"
#include "archive/library.h"
#include "archive/records.h"
#include "platform/i18n.h"
#include "platform/lasterror.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <mutex>
#include <new>
#include <string>

namespace tolvane {

namespace {

// Reads a table of count records of recordLength bytes at position, decrypts it as one block
// and decodes every record; *inFile receives how many of the first records the file holds
// whole. A read that comes back short is accepted: the unread rest stays zero before
// decryption, as protected maps rely on. False when the read is reported failed or memory
// cannot be had.
template <typename Record, typename Decode>
bool loadTable(const FileReader& file, uint32_t position, uint32_t count, uint32_t key,
               Decode decode, ZeroedArray<Record>* table, uint32_t* inFile) {
    const uint32_t byteLength = count * 16;
    ZeroedArray<uint8_t> raw;
    if (!raw.allocate(byteLength) || !table->allocate(count)) {
        return false;
    }
    uint32_t bytesRead = 0;
    if (!file.readAt(position, raw.data(), byteLength, &bytesRead)) {
        return false;
    }
    *inFile = bytesRead / 16;
    decryptBlock(raw.data(), byteLength, key);
    for (uint32_t i = 0; i < count; ++i) {
        (*table)[i] = decode(raw.data() + size_t{i} * 16);
    }
    return true;
}

// A table fits when its byte size holds in 32 bits and is no larger than the archive file,
// which bounds the memory an archive can make us take.
bool tableFits(uint32_t count, uint32_t recordLength, uint32_t fileSize) {
    const uint64_t byteLength = uint64_t{count} * recordLength;
    return byteLength <= UINT32_MAX && byteLength <= fileSize;
}

// frenchText: a format string of the table's entry count, its byte size and the file's.
std::string tableMisfit(const char* frenchText, uint32_t count, uint32_t recordLength,
                        uint32_t fileSize) {
    return formatText(translate(frenchText), {count, uint64_t{count} * recordLength, fileSize});
}

// What makes header unusable in a file of fileSize bytes; empty when it is usable.
std::string headerFault(const ArchiveHeader& header, uint32_t fileSize) {
    if (header.hashTableCount == 0) {
        return translate("la table de hachage n'a aucune place");
    }
    if (header.sectorSizeShift > MaxSectorSizeShift) {
        return translateFormat("le décalage de taille de secteur %1$s est hors limites (0 à %2$s)",
                               header.sectorSizeShift, MaxSectorSizeShift);
    }
    if (!tableFits(header.hashTableCount, HashEntryLength, fileSize)) {
        return tableMisfit(translatableText("la table de hachage de %1$s entrées (%2$s octets) "
                                            "est plus grande que le fichier (%3$s octets)"),
                           header.hashTableCount, HashEntryLength, fileSize);
    }
    if (!tableFits(header.blockTableCount, BlockEntryLength, fileSize)) {
        return tableMisfit(translatableText("la table des blocs de %1$s entrées (%2$s octets) est "
                                            "plus grande que le fichier (%3$s octets)"),
                           header.blockTableCount, BlockEntryLength, fileSize);
    }
    return {};
}

thread_local std::string lastRefusal;

// Records why openArchive fails and answers false; errno stays as the failure left it.
bool refuse(std::string reason) {
    const int savedErrno = errno;
    lastRefusal = std::move(reason);
    errno = savedErrno;
    return false;
}

bool openArchiveFile(const char* path, bool writeAccess, FileReader* file) {
    if (file->open(path, writeAccess)) {
        return true;
    }
    const std::string completed = completePath(path);
    return file->open(completed.c_str(), writeAccess);
}

} // namespace

std::optional<uint32_t> findHeader(const FileReader& file) {
    const uint32_t size = file.size32();
    for (uint64_t offset = 0; offset < size; offset += HeaderStep) {
        std::array<uint8_t, HeaderLength> bytes{};
        uint32_t bytesRead = 0;
        if (!file.readAt(offset, bytes.data(), HeaderLength, &bytesRead) ||
            bytesRead < HeaderLength) {
            return std::nullopt;
        }
        if (isArchiveMagic(bytes.data())) {
            return static_cast<uint32_t>(offset);
        }
    }
    return std::nullopt;
}

bool openArchive(const char* path, uint32_t priority, uint32_t flags, Archive** archive) {
    if (path == nullptr || archive == nullptr) {
        setLastError(ErrorInvalidParameter);
        return refuse(translate("pas de chemin ou pas de place pour le descripteur"));
    }
    // No drive of this platform is reported as a CD-ROM drive.
    if ((flags & RequireCdRom) != 0) {
        return refuse(translate("un lecteur de CD-ROM était exigé"));
    }
    FileReader file;
    if (!openArchiveFile(path, (flags & WriteAccess) != 0, &file)) {
        setLastError(ErrorFileNotFound);
        return refuse(translate("le fichier ne peut pas être ouvert"));
    }
    const std::optional<uint32_t> headerOffset = findHeader(file);
    if (!headerOffset) {
        return refuse(translateFormat("aucun en-tête d'archive à un multiple de %1$s octets de "
                                      "ses %2$s octets",
                                      HeaderStep, file.size32()));
    }
    std::array<uint8_t, HeaderLength> headerBytes{};
    uint32_t bytesRead = 0;
    if (!file.readAt(*headerOffset, headerBytes.data(), HeaderLength, &bytesRead)) {
        return refuse(
            translateFormat("l'en-tête à la position %1$s ne peut pas être lu", *headerOffset));
    }
    const ArchiveHeader header = decodeArchiveHeader(headerBytes.data());
    if (std::string fault = headerFault(header, file.size32()); !fault.empty()) {
        return refuse(std::move(fault));
    }
    std::unique_ptr<Archive> opened(new (std::nothrow) Archive{});
    if (opened == nullptr) {
        return refuse(translate("mémoire insuffisante"));
    }
    opened->header = header;
    // Positions inside the archive are 32-bit and count from the header offset. The keys never
    // change after start-up, so the tables load without the lock.
    LibraryState& state = libraryState();
    const bool tablesLoaded =
        loadTable(file, *headerOffset + header.hashTablePos, header.hashTableCount,
                  state.hashTableKey, decodeHashEntry, &opened->hashTable,
                  &opened->hashSlotsInFile) &&
        loadTable(file, *headerOffset + header.blockTablePos, header.blockTableCount,
                  state.blockTableKey, decodeBlockEntry, &opened->blockTable,
                  &opened->blockEntriesInFile);
    if (!tablesLoaded) {
        return refuse(translate("la table de hachage ou des blocs ne peut pas être lue (ou la "
                                "mémoire pour elle manque)"));
    }
    opened->fileHandle = std::move(file);
    opened->priority = priority;
    opened->headerOffset = *headerOffset;
    opened->openFlags = flags;
    const std::lock_guard<std::mutex> hold(state.lock);
    ZeroedArray<Archive*> nextList;
    if (!state.openArchives.prepareInsert(&nextList)) {
        return refuse(translate("mémoire insuffisante"));
    }
    lastRefusal.clear();
    *archive = opened.get();
    state.openArchives.insert(std::move(nextList), opened.release());
    if (state.openArchives.size() >= 2) {
        sortArchivesByPriority();
    }
    return true;
}

bool readArchiveFileAt(Archive* archive, uint64_t offset, void* buffer, uint32_t length,
                       uint32_t* bytesRead) {
    {
        LibraryState& state = libraryState();
        const std::lock_guard<std::mutex> hold(state.lock);
        if (archive == nullptr || buffer == nullptr || bytesRead == nullptr ||
            !state.openArchives.contains(archive)) {
            setLastError(ErrorInvalidParameter);
            return false;
        }
    }
    return archive->fileHandle.readAt(offset, buffer, length, bytesRead);
}

ArchiveLength archiveLength(Archive* archive) {
    {
        LibraryState& state = libraryState();
        const std::lock_guard<std::mutex> hold(state.lock);
        if (archive == nullptr || !state.openArchives.contains(archive)) {
            return {};
        }
    }
    const ArchiveHeader& header = archive->header;
    const uint64_t base = archive->headerOffset;
    uint64_t extent =
        std::max(base + header.hashTablePos + uint64_t{header.hashTableCount} * HashEntryLength,
                 base + header.blockTablePos + uint64_t{header.blockTableCount} * BlockEntryLength);
    for (uint32_t i = 0; i < archive->blockEntriesInFile; ++i) {
        const BlockEntry& block = archive->blockTable[i];
        if ((block.flags & Exists) != 0) {
            extent = std::max(extent, base + block.filePos + block.storedSize);
        }
    }
    return ArchiveLength{archive->fileHandle.size32(), extent};
}

std::string lastOpenRefusal() {
    return lastRefusal;
}

bool closeArchive(Archive* archive) {
    if (archive == nullptr) {
        setLastError(ErrorInvalidParameter);
        return false;
    }
    LibraryState& state = libraryState();
    {
        const std::lock_guard<std::mutex> hold(state.lock);
        // A handle that is not listed (closed already, or never ours) is not looked into.
        if (state.openArchives.empty() || !state.openArchives.contains(archive) ||
            !isArchiveMagic(archive->header.magic.data())) {
            return false;
        }
        state.openArchives.remove(archive);
    }
    delete archive;
    return true;
}

} // namespace tolvane
