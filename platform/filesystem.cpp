#include "platform/filesystem.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tolvane {

namespace {

// Owner of one open file descriptor; closes it when destroyed unless it was closed already.
class Descriptor {
  public:
    explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
    ~Descriptor() {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return descriptor_; }
    bool valid() const { return descriptor_ >= 0; }
    // Closes now and reports whether the system accepted it (a delayed write error shows here).
    bool close() { return ::close(std::exchange(descriptor_, -1)) == 0; }

  private:
    int descriptor_;
};

// Owner of one open directory stream.
class DirectoryStream {
  public:
    explicit DirectoryStream(DIR* stream) : stream_(stream) {}
    ~DirectoryStream() {
        if (stream_ != nullptr) {
            ::closedir(stream_);
        }
    }
    DirectoryStream(const DirectoryStream&) = delete;
    DirectoryStream& operator=(const DirectoryStream&) = delete;

    DIR* get() const { return stream_; }

  private:
    DIR* stream_;
};

bool isDotName(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// True at the root of the file system: the folder is its own parent.
bool currentDirectoryIsRoot() {
    struct stat self {};
    struct stat parent {};
    return ::stat(".", &self) == 0 && ::stat("..", &parent) == 0 && self.st_dev == parent.st_dev &&
           self.st_ino == parent.st_ino;
}

// Whether the entry is a folder; symbolic links are followed, a broken one is a file.
bool entryIsDirectory(int directory, const dirent& entry) {
    if (entry.d_type == DT_DIR) {
        return true;
    }
    if (entry.d_type != DT_UNKNOWN && entry.d_type != DT_LNK) {
        return false;
    }
    struct stat status {};
    return ::fstatat(directory, entry.d_name, &status, 0) == 0 && S_ISDIR(status.st_mode);
}

bool writeAll(int descriptor, const char* data, size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(descriptor, data, length);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

// Copies everything from one descriptor to the other.
bool copyContents(int from, int to) {
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (got == 0) {
            return true;
        }
        if (!writeAll(to, buffer, static_cast<size_t>(got))) {
            return false;
        }
    }
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Flushes a folder's list of names, so a name just made in it survives a crash. Some file
// systems cannot flush a folder; that is not an error here.
void flushFolder(const std::string& folder) {
    const Descriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.valid()) {
        ::fsync(directory.get());
    }
}

// A new, empty file in target's folder, opened for writing; its name goes to temporaryName.
// The name is short, so it fits wherever the target's name fits.
int createTemporaryBeside(const std::string& target, std::string& temporaryName) {
    temporaryName = folderOf(target) + "/.tolvane-XXXXXX";
    return ::mkostemp(temporaryName.data(), O_CLOEXEC);
}

// Renames without ever replacing an existing entry at `to`.
bool renameNoReplace(const char* from, const char* to) {
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    // The file system has no such rename: a file is linked under its new name (which fails
    // when that name exists) and then unlinked under the old one.
    struct stat status {};
    if (::lstat(from, &status) != 0) {
        return false;
    }
    if (S_ISDIR(status.st_mode)) {
        errno = EXDEV;
        return false;
    }
    if (::link(from, to) != 0) {
        return false;
    }
    if (::unlink(from) != 0) {
        const int savedError = errno;
        ::unlink(to);
        errno = savedError;
        return false;
    }
    return true;
}

// The move of a regular file to another file system (see moveEntry).
bool copyAcrossFileSystems(const std::string& from, const std::string& to) {
    const Descriptor source(::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    if (!source.valid() || ::fstat(source.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return false;
    }
    std::string temporaryName;
    Descriptor copy(createTemporaryBeside(to, temporaryName));
    if (!copy.valid()) {
        return false;
    }
    const struct timespec times[2] = {status.st_atim, status.st_mtim};
    const bool copied = copyContents(source.get(), copy.get()) &&
                        ::fchmod(copy.get(), status.st_mode & 07777) == 0 &&
                        ::futimens(copy.get(), times) == 0 && ::fsync(copy.get()) == 0;
    if (!copy.close() || !copied ||
        ::renameat2(AT_FDCWD, temporaryName.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        ::unlink(temporaryName.c_str());
        return false;
    }
    flushFolder(folderOf(to));
    if (::unlink(from.c_str()) != 0) {
        // The source stays: take the copy back rather than keep the file twice.
        ::unlink(to.c_str());
        return false;
    }
    return true;
}

} // namespace

bool enumerateCurrentDirectory(std::vector<FolderEntry>& entries) {
    entries.clear();
    const DirectoryStream stream(::opendir("."));
    if (stream.get() == nullptr) {
        return false;
    }
    const bool atRoot = currentDirectoryIsRoot();
    const int directory = ::dirfd(stream.get());
    while (const dirent* entry = ::readdir(stream.get())) {
        if (atRoot && isDotName(entry->d_name)) {
            continue;
        }
        entries.push_back(FolderEntry{
            entry->d_name, entryIsDirectory(directory, *entry) ? DirectoryAttribute : 0});
    }
    return true;
}

std::string currentDirectory() {
    std::string path(256, '\0');
    for (;;) {
        if (::getcwd(path.data(), path.size()) != nullptr) {
            path.resize(std::char_traits<char>::length(path.data()));
            return path;
        }
        if (errno != ERANGE) {
            return {};
        }
        path.resize(path.size() * 2);
    }
}

bool setCurrentDirectory(const std::string& path) {
    return ::chdir(path.c_str()) == 0;
}

std::string fullPathOf(const std::string& name) {
    return resolvePath(currentDirectory(), name);
}

PathStatus examinePath(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return {};
    }
    if (S_ISDIR(status.st_mode)) {
        return {PathKind::Folder, ::access(path.c_str(), R_OK | X_OK) == 0};
    }
    if (S_ISREG(status.st_mode)) {
        return {PathKind::File, ::access(path.c_str(), R_OK) == 0};
    }
    return {PathKind::Other, false};
}

std::string resolvePath(const std::string& base, const std::string& name) {
    const std::string joined = !name.empty() && name[0] == '/' ? name : base + "/" + name;
    std::vector<std::string_view> steps;
    size_t start = 0;
    while (start <= joined.size()) {
        size_t end = joined.find('/', start);
        if (end == std::string::npos) {
            end = joined.size();
        }
        const std::string_view step(joined.data() + start, end - start);
        if (step == "..") {
            if (!steps.empty()) {
                steps.pop_back();
            }
        } else if (!step.empty() && step != ".") {
            steps.push_back(step);
        }
        start = end + 1;
    }
    if (steps.empty()) {
        return "/";
    }
    std::string full;
    for (const std::string_view step : steps) {
        full += '/';
        full += step;
    }
    return full;
}

bool createDirectory(const std::string& name) {
    return ::mkdir(name.c_str(), 0777) == 0;
}

bool moveEntry(const std::string& from, const std::string& to) {
    if (renameNoReplace(from.c_str(), to.c_str())) {
        return true;
    }
    return errno == EXDEV && copyAcrossFileSystems(from, to);
}

bool deleteFile(const std::string& name) {
    struct stat status {};
    if (::lstat(name.c_str(), &status) != 0 || S_ISDIR(status.st_mode)) {
        return false;
    }
    return ::unlink(name.c_str()) == 0;
}

bool removeEmptyFolder(const std::string& name) {
    return ::rmdir(name.c_str()) == 0;
}

FileRead readWholeFile(const std::string& path, std::string& content) {
    content.clear();
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.valid()) {
        return errno == ENOENT ? FileRead::Missing : FileRead::Failed;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            content.clear();
            return FileRead::Failed;
        }
        if (got == 0) {
            return FileRead::Ok;
        }
        content.append(buffer, static_cast<size_t>(got));
    }
}

bool writeFileAtomically(const std::string& path, std::string_view content, bool flushToDisk) {
    std::string temporaryName;
    Descriptor file(createTemporaryBeside(path, temporaryName));
    if (!file.valid()) {
        return false;
    }
    struct stat existing {};
    mode_t mode = 0666;
    if (::stat(path.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    const bool written = writeAll(file.get(), content.data(), content.size()) &&
                         ::fchmod(file.get(), mode) == 0 &&
                         (!flushToDisk || ::fsync(file.get()) == 0);
    if (!file.close() || !written || ::rename(temporaryName.c_str(), path.c_str()) != 0) {
        ::unlink(temporaryName.c_str());
        return false;
    }
    if (flushToDisk) {
        flushFolder(folderOf(path));
    }
    return true;
}

} // namespace tolvane
