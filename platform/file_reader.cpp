/*
 * Keeps one descriptor together with the size taken when it was opened. A descriptor of -1 means
 * closed; open sets both fields only once nothing more can fail, and close resets both. readAt
 * passes its own offset to pread, so reads neither use nor move the file position.
 */
#include "platform/file_reader.h"

#include "platform/filesystem.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tolvane {

FileReader::~FileReader() {
    close();
}

FileReader::FileReader(FileReader&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), size32_(std::exchange(other.size32_, 0)) {}

// The file held here before passes to other and stays open until other is closed or destroyed.
FileReader& FileReader::operator=(FileReader&& other) noexcept {
    std::swap(descriptor_, other.descriptor_);
    std::swap(size32_, other.size32_);
    return *this;
}

bool FileReader::open(const char* path, bool writeAccess) {
    close();
    const int descriptor = openRegularFile(path, writeAccess ? O_RDWR : O_RDONLY);
    struct stat status {};
    if (descriptor < 0) {
        return false;
    }
    if (::fstat(descriptor, &status) != 0) {
        // The close that follows may overwrite errno, which must still tell why fstat failed.
        const int savedError = errno;
        ::close(descriptor);
        errno = savedError;
        return false;
    }
    descriptor_ = descriptor;
    // Keeps the size modulo 2^32: a file of 4294967301 bytes gives 5.
    size32_ = static_cast<uint32_t>(static_cast<uint64_t>(status.st_size));
    return true;
}

void FileReader::close() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
    descriptor_ = -1;
    size32_ = 0;
}

bool FileReader::readAt(uint64_t offset, void* buffer, uint32_t length, uint32_t* bytesRead) const {
    *bytesRead = 0;
    if (descriptor_ < 0) {
        errno = EBADF;
        return false;
    }
    auto* out = static_cast<unsigned char*>(buffer);
    uint32_t done = 0;
    while (done < length) {
        // pread may deliver less than asked: if 60 of 100 bytes come, the next turn asks for 40 at
        // offset + 60.
        const ssize_t got =
            ::pread(descriptor_, out + done, length - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            *bytesRead = done;
            return false;
        }
        if (got == 0) {
            break;
        }
        done += static_cast<uint32_t>(got);
    }
    *bytesRead = done;
    return true;
}

} // namespace tolvane
