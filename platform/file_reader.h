#pragma once

#include <cstdint>

namespace tolvane {

// One open file read synchronously through POSIX calls: the archive reader's file. Positions
// are absolute offsets from the start of the file. Move-only; the descriptor is closed when the
// object is destroyed or closed.
class FileReader {
  public:
    FileReader() = default;
    ~FileReader();
    FileReader(FileReader&& other) noexcept;
    FileReader& operator=(FileReader&& other) noexcept;
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // Opens an existing regular file for reading, or for reading and writing. False when it
    // cannot be opened or is not a regular file (errno tells why); the reader stays closed.
    // Never blocks: a FIFO or device is refused without waiting for it.
    bool open(const char* path, bool writeAccess);
    void close();
    bool isOpen() const { return descriptor_ >= 0; }

    // The low 32 bits of the file's size, taken at open.
    uint32_t size32() const { return size32_; }

    // Reads up to length bytes at offset into buffer and stores in *bytesRead how many came;
    // fewer than asked only at the end of the file. False when the system reports a failure.
    bool readAt(uint64_t offset, void* buffer, uint32_t length, uint32_t* bytesRead) const;

  private:
    int descriptor_ = -1;
    uint32_t size32_ = 0;
};

} // namespace tolvane
