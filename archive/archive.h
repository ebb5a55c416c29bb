#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace tolvane {

// The archive reader's public operations. Every call reports failure through its result and,
// where stated, the calling thread's last-error value (platform/lasterror.h): 87 for a missing
// argument, 2 for an archive file or member not found, 1006 for a member entry that cannot be
// used.

struct Archive;     // an open archive; created by openArchive, released by closeArchive
struct ArchiveFile; // an open member file; created by openFile, released by closeFile

// Bits of the flags argument of openArchive.
enum ArchiveOpenFlags : uint32_t {
    RequireCdRom = 0x0001,
    WriteAccess = 0x8000,
};

// The optional position record of readFile: where a read starts, and how many bytes it gave.
struct Overlapped {
    uintptr_t internal = 0;
    uintptr_t internalHigh = 0; // receives the count of bytes read
    uint32_t offset = 0;        // start position of the read when any field is not 0
    uint32_t offsetHigh = 0;
    void* event = nullptr;
};

// Threads may use the library at the same time: an open file belongs to one thread at a time,
// and an archive is closed only once no other thread uses it or its files.
//
// The library's state (the table keys, and the executable's folder as the base directory for
// relative archive paths) is built on the first call of any operation here, and what is still
// open at exit is released then. shutdownArchiveLibrary closes every file and archive still
// open; the library stays usable after it.
void shutdownArchiveLibrary();

bool openArchive(const char* path, uint32_t priority, uint32_t flags, Archive** archive);
bool closeArchive(Archive* archive);

// Reads up to length bytes at offset of the file an open archive was opened from (offset 0 is
// the file's first byte, ahead of the archive header: the map header, for one) through the
// descriptor the archive holds, so that they come from the same file as its members even when
// the path names another file by now. Stores in *bytesRead how many came, fewer than asked
// only at the end of the file. False with 87 when archive is not open or an argument is
// missing; false when the system reports a failure.
bool readArchiveFileAt(Archive* archive, uint64_t offset, void* buffer, uint32_t length,
                       uint32_t* bytesRead);

// Why the calling thread's last openArchive failed, in words that name the value that was
// wrong ("le décalage de taille de secteur 30 est hors limites (0 à 22)"), in the language in
// use, for messages; empty after one that succeeded. The error code, where one is set, stays the
// only result a caller acts on.
std::string lastOpenRefusal();

// A file refers to its archive: close an archive's files before the archive.
// openFile looks for name in every open archive, highest priority first; openFileInArchive
// looks only in archive, which must be open (87 otherwise).
bool openFile(const char* name, ArchiveFile** file);
bool openFileInArchive(Archive* archive, const char* name, ArchiveFile** file);
uint32_t getFileSize(ArchiveFile* file, uint32_t* high);
bool readFile(ArchiveFile* file, void* buffer, uint32_t bytesToRead, uint32_t* bytesRead,
              Overlapped* overlapped);
bool closeFile(ArchiveFile* file);

// What stopped the calling thread's last openFile, openFileInArchive or readFile when the archive
// file ends before what the call needed: a file cut short, or tables that place something past its
// end. The error code stays as stated above (2 for a name not found, 1006 for a member that
// cannot be read); this tells such a failure apart from the others.
enum class CutFailure {
    None,      // the last call succeeded, or failed for another reason
    HashTable, // the name was not found (2), but its search went through hash-table slots that
               // lie past the end of the file (they read as zeros): the whole file may hold it
    Member,    // the member's block entry, offset table or sectors lie past the end of the file
               // (1006)
};
CutFailure lastCutFailure();

// Whether the block entry of an open file lies (wholly or partly) past the end of its archive's
// file: its bytes were read as zeros before decryption, so what it says of the member (its size
// first) comes from no stored entry. False for a missing file.
bool blockEntryPastEnd(const ArchiveFile* file);

// How long an open archive's file is, and the least length that what its header and tables
// place in it needs: the ends of the two tables and of the stored data of every existing file
// whose block entry lies within the file, counted from the file's start. A cut file is shorter
// than its extent; the extent is then the length it had, as far as the file still tells it.
struct ArchiveLength {
    uint64_t fileSize = 0;
    uint64_t extent = 0;
};
// Zero for both when archive is not open.
ArchiveLength archiveLength(Archive* archive);

// The one owner of an open archive: closeArchive runs when the owner is destroyed or another
// archive is moved into it. Empty when the open failed, with the reason where openArchive
// leaves it (the last-error value, lastOpenRefusal). Close the archive's files before the
// owner goes. Move-only.
class OpenedArchive {
  public:
    OpenedArchive() = default;
    // Opens path as openArchive(path, priority, flags, ...) does.
    explicit OpenedArchive(const char* path, uint32_t priority = 0, uint32_t flags = 0) {
        if (!openArchive(path, priority, flags, &archive_)) {
            archive_ = nullptr;
        }
    }
    ~OpenedArchive() { close(); }
    OpenedArchive(OpenedArchive&& other) noexcept
        : archive_(std::exchange(other.archive_, nullptr)) {}
    OpenedArchive& operator=(OpenedArchive&& other) noexcept {
        if (this != &other) {
            close();
            archive_ = std::exchange(other.archive_, nullptr);
        }
        return *this;
    }
    OpenedArchive(const OpenedArchive&) = delete;
    OpenedArchive& operator=(const OpenedArchive&) = delete;

    explicit operator bool() const { return archive_ != nullptr; }
    Archive& operator*() const { return *archive_; }
    Archive* get() const { return archive_; }

  private:
    void close() {
        if (archive_ != nullptr) {
            closeArchive(std::exchange(archive_, nullptr));
        }
    }

    Archive* archive_ = nullptr;
};

// The one owner of an open member file: closeFile runs when the owner is destroyed or another
// file is moved into it. Empty when the open failed, with the reason where openFile or
// openFileInArchive leaves it (the last-error value, lastCutFailure). The owner goes before the
// archive it belongs to. Move-only.
class OpenedMember {
  public:
    OpenedMember() = default;
    // Opens name in archive alone, as openFileInArchive does.
    OpenedMember(Archive& archive, const char* name) {
        if (!openFileInArchive(&archive, name, &file_)) {
            file_ = nullptr;
        }
    }
    // Opens name in every open archive, highest priority first, as openFile does.
    explicit OpenedMember(const char* name) {
        if (!openFile(name, &file_)) {
            file_ = nullptr;
        }
    }
    ~OpenedMember() { close(); }
    OpenedMember(OpenedMember&& other) noexcept : file_(std::exchange(other.file_, nullptr)) {}
    OpenedMember& operator=(OpenedMember&& other) noexcept {
        if (this != &other) {
            close();
            file_ = std::exchange(other.file_, nullptr);
        }
        return *this;
    }
    OpenedMember(const OpenedMember&) = delete;
    OpenedMember& operator=(const OpenedMember&) = delete;

    explicit operator bool() const { return file_ != nullptr; }
    ArchiveFile* get() const { return file_; }

  private:
    void close() {
        if (file_ != nullptr) {
            closeFile(std::exchange(file_, nullptr));
        }
    }

    ArchiveFile* file_ = nullptr;
};

} // namespace tolvane
