#include "platform/filesystem.h"

#include "platform/path_steps.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tolvane {

namespace {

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
bool isRootFolder(int directory) {
    struct stat self {};
    struct stat parent {};
    return ::fstatat(directory, ".", &self, 0) == 0 &&
           ::fstatat(directory, "..", &parent, 0) == 0 && self.st_dev == parent.st_dev &&
           self.st_ino == parent.st_ino;
}

// Runs a clean-up step after a failure without losing the failure's errno.
template <typename Step> void keepingErrno(Step step) {
    const int savedError = errno;
    step();
    errno = savedError;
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
    const std::string folder = parentFolderOf(path);
    return folder.empty() ? "." : folder;
}

// Flushes a folder's list of names, so a name just made in it survives a crash. Some file
// systems cannot flush a folder; that is not an error here.
void flushFolder(const std::string& folder) {
    const Descriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.valid()) {
        ::fsync(directory.get());
    }
}

// A new, empty file in folder, opened for writing; its name goes to temporaryName. The name is
// short, so it fits wherever a name of the folder fits.
int createTemporaryIn(const std::string& folder, std::string& temporaryName) {
    temporaryName = pathInFolder(folder, ".tolvane-XXXXXX");
    return ::mkostemp(temporaryName.data(), O_CLOEXEC);
}

// The same in target's folder.
int createTemporaryBeside(const std::string& target, std::string& temporaryName) {
    return createTemporaryIn(folderOf(target), temporaryName);
}

// Copies the open file source into a new file of folder with mode and, when times is not null,
// those access and modification times, flushed to the disk. Its name, or "" (errno set) with
// nothing left behind.
std::string copyIntoTemporary(int source, const std::string& folder, mode_t mode,
                              const struct timespec* times) {
    std::string temporaryName;
    Descriptor copy(createTemporaryIn(folder, temporaryName));
    if (!copy.valid()) {
        return {};
    }
    const bool copied = copyContents(source, copy.get()) && ::fchmod(copy.get(), mode) == 0 &&
                        (times == nullptr || ::futimens(copy.get(), times) == 0) &&
                        ::fsync(copy.get()) == 0;
    if (!copy.close() || !copied) {
        keepingErrno([&temporaryName] { ::unlink(temporaryName.c_str()); });
        return {};
    }
    return temporaryName;
}

// The move of a regular file to another file system (see moveEntry).
bool copyAcrossFileSystems(const std::string& from, const std::string& to) {
    const Descriptor source(::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    if (!source.valid() || ::fstat(source.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return false;
    }
    const struct timespec times[2] = {status.st_atim, status.st_mtim};
    const std::string temporaryName =
        copyIntoTemporary(source.get(), folderOf(to), status.st_mode & 07777, times);
    if (temporaryName.empty()) {
        return false;
    }
    if (!renameWithoutReplacing(temporaryName, to)) {
        keepingErrno([&temporaryName] { ::unlink(temporaryName.c_str()); });
        return false;
    }
    flushFolder(folderOf(to));
    if (::unlink(from.c_str()) != 0) {
        // The source stays: take the copy back rather than keep the file twice.
        keepingErrno([&to] { ::unlink(to.c_str()); });
        return false;
    }
    return true;
}

// Symbolic links followed one at most this many times, as the system does.
constexpr int MaxLinkSteps = 40;

// The path a chain of symbolic links at path leads to (path itself when it is none). The last
// target need not exist. Empty, with errno set, when a link cannot be read or the chain is
// too long.
std::string followLinks(std::string path) {
    for (int step = 0; step < MaxLinkSteps; ++step) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return path;
        }
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0) {
            return {};
        }
        target.resize(static_cast<size_t>(length));
        path = target.starts_with('/') ? target : folderOf(path) + "/" + target;
    }
    errno = ELOOP;
    return {};
}

// An entry of a folder tree being copied, compared or removed.
struct TreeEntry {
    std::string name;
    bool folder = false;  // a folder itself, never a link to one
    bool regular = false; // a regular file itself
};

// The entries of the open folder (its own descriptor is not used up), sorted by name; false
// (errno set) when it cannot be read or holds more than room entries.
bool treeEntries(int folder, size_t room, std::vector<TreeEntry>& entries) {
    const int own = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = own < 0 ? nullptr : ::fdopendir(own);
    if (dir == nullptr) {
        keepingErrno([own] {
            if (own >= 0) {
                ::close(own);
            }
        });
        return false;
    }
    bool fits = true;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        struct stat status {};
        if (::fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        if (entries.size() >= room) {
            fits = false;
            break;
        }
        entries.push_back({std::string(name), S_ISDIR(status.st_mode), S_ISREG(status.st_mode)});
    }
    ::closedir(dir);
    if (!fits) {
        errno = E2BIG;
        return false;
    }
    std::sort(entries.begin(), entries.end(),
              [](const TreeEntry& a, const TreeEntry& b) { return a.name < b.name; });
    return true;
}

constexpr int TreeFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Copies the regular files and folders of the open folder from into the open folder to.
bool copyTree(int from, int to, mode_t fileMode, size_t depth, size_t& entriesLeft) {
    std::vector<TreeEntry> entries;
    if (depth > MaxTreeDepth) {
        errno = E2BIG;
        return false;
    }
    if (!treeEntries(from, entriesLeft, entries)) {
        return false;
    }
    entriesLeft -= entries.size();
    for (const TreeEntry& entry : entries) {
        const char* name = entry.name.c_str();
        if (entry.folder) {
            if (::mkdirat(to, name, 0755) != 0) {
                return false;
            }
            const Descriptor source(::openat(from, name, TreeFolderFlags));
            const Descriptor target(::openat(to, name, TreeFolderFlags));
            if (!source.valid() || !target.valid() ||
                !copyTree(source.get(), target.get(), fileMode, depth + 1, entriesLeft)) {
                return false;
            }
        } else if (entry.regular) {
            const Descriptor source(::openat(from, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
            Descriptor target(
                ::openat(to, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, fileMode & 07777));
            if (!source.valid() || !target.valid() || !copyContents(source.get(), target.get()) ||
                ::fchmod(target.get(), fileMode) != 0 || ::fsync(target.get()) != 0 ||
                !target.close()) {
                return false;
            }
        }
    }
    ::fsync(to);
    return true;
}

// Whether the open files a and b hold the same bytes, read from where each stands.
bool sameOpenContent(int a, int b) {
    constexpr size_t Block = 1 << 16;
    std::vector<char> first(Block);
    std::vector<char> second(Block);
    for (;;) {
        size_t firstGot = 0;
        size_t secondGot = 0;
        if (!readAll(a, first.data(), Block, firstGot) ||
            !readAll(b, second.data(), Block, secondGot) || firstGot != secondGot ||
            !std::equal(first.begin(), first.begin() + static_cast<ptrdiff_t>(firstGot),
                        second.begin())) {
            return false;
        }
        if (firstGot < Block) {
            return true;
        }
    }
}

// Whether the open folders a and b hold the same tree (see sameFolderContent).
bool sameTree(int a, int b, size_t depth, size_t& entriesLeft) {
    std::vector<TreeEntry> first;
    std::vector<TreeEntry> second;
    if (depth > MaxTreeDepth || !treeEntries(a, entriesLeft, first) ||
        !treeEntries(b, entriesLeft, second)) {
        return false;
    }
    entriesLeft -= first.size();
    const auto counted = [](const TreeEntry& entry) { return entry.folder || entry.regular; };
    std::erase_if(first, [&](const TreeEntry& entry) { return !counted(entry); });
    std::erase_if(second, [&](const TreeEntry& entry) { return !counted(entry); });
    if (first.size() != second.size()) {
        return false;
    }
    for (size_t i = 0; i < first.size(); ++i) {
        const TreeEntry& left = first[i];
        const TreeEntry& right = second[i];
        if (left.name != right.name || left.folder != right.folder) {
            return false;
        }
        const int flags = left.folder ? TreeFolderFlags : O_RDONLY | O_NOFOLLOW | O_CLOEXEC;
        const Descriptor one(::openat(a, left.name.c_str(), flags));
        const Descriptor other(::openat(b, right.name.c_str(), flags));
        if (!one.valid() || !other.valid() ||
            !(left.folder ? sameTree(one.get(), other.get(), depth + 1, entriesLeft)
                          : sameOpenContent(one.get(), other.get()))) {
            return false;
        }
    }
    return true;
}

// Removes everything in the open folder.
bool emptyTree(int folder, size_t depth) {
    std::vector<TreeEntry> entries;
    if (depth > MaxTreeDepth + 1 || !treeEntries(folder, MaxTreeEntries, entries)) {
        return false;
    }
    for (const TreeEntry& entry : entries) {
        const char* name = entry.name.c_str();
        if (entry.folder) {
            const Descriptor inner(::openat(folder, name, TreeFolderFlags));
            if (!inner.valid() || !emptyTree(inner.get(), depth + 1)) {
                return false;
            }
        }
        if (::unlinkat(folder, name, entry.folder ? AT_REMOVEDIR : 0) != 0) {
            return false;
        }
    }
    return true;
}

} // namespace

std::string copyFolderBeside(const std::string& source, const std::string& targetFolder,
                             mode_t fileMode) {
    const Descriptor from(::open(source.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!from.valid()) {
        return {};
    }
    std::string temporaryName = pathInFolder(targetFolder, ".tolvane-XXXXXX");
    if (::mkdtemp(temporaryName.data()) == nullptr) {
        return {};
    }
    size_t entriesLeft = MaxTreeEntries;
    const Descriptor to(::open(temporaryName.c_str(), TreeFolderFlags));
    if (!to.valid() || ::fchmod(to.get(), 0755) != 0 ||
        !copyTree(from.get(), to.get(), fileMode, 0, entriesLeft)) {
        keepingErrno([&temporaryName] { removeFolderTree(temporaryName); });
        return {};
    }
    return temporaryName;
}

bool sameFolderContent(const std::string& a, const std::string& b) {
    const Descriptor first(::open(a.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const Descriptor second(::open(b.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    size_t entriesLeft = MaxTreeEntries;
    return first.valid() && second.valid() && sameTree(first.get(), second.get(), 0, entriesLeft);
}

bool removeFolderTree(const std::string& path) {
    const Descriptor folder(::open(path.c_str(), TreeFolderFlags));
    return folder.valid() && emptyTree(folder.get(), 0) && ::rmdir(path.c_str()) == 0;
}

bool readAll(int descriptor, char* buffer, size_t size, size_t& got) {
    got = 0;
    while (got < size) {
        const ssize_t n = ::read(descriptor, buffer + got, size - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            break;
        }
        got += static_cast<size_t>(n);
    }
    return true;
}

std::string copyFileBeside(const std::string& source, const std::string& targetFolder,
                           mode_t mode) {
    const Descriptor file(openRegularFile(source.c_str(), O_RDONLY));
    return file.valid() ? copyIntoTemporary(file.get(), targetFolder, mode, nullptr)
                        : std::string();
}

bool renameWithoutReplacing(const std::string& fromPath, const std::string& toPath) {
    const char* from = fromPath.c_str();
    const char* to = toPath.c_str();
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
        keepingErrno([to] { ::unlink(to); });
        return false;
    }
    return true;
}

bool enumerateDirectory(const std::string& path, std::vector<FolderEntry>& entries) {
    entries.clear();
    const DirectoryStream stream(::opendir(path.c_str()));
    if (stream.get() == nullptr) {
        return false;
    }
    const int directory = ::dirfd(stream.get());
    const bool atRoot = isRootFolder(directory);
    while (const dirent* entry = ::readdir(stream.get())) {
        if (atRoot && isDotName(entry->d_name)) {
            continue;
        }
        entries.push_back(FolderEntry{entry->d_name, entryIsDirectory(directory, *entry)});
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

std::optional<FolderLocation> locateFolder(const std::string& path) {
    char resolved[PATH_MAX];
    struct stat status {};
    if (path.empty()) {
        errno = ENOENT;
        return std::nullopt;
    }
    if (::realpath(path.c_str(), resolved) == nullptr || ::stat(resolved, &status) != 0) {
        return std::nullopt;
    }
    if (!S_ISDIR(status.st_mode)) {
        errno = ENOTDIR;
        return std::nullopt;
    }
    if (::access(resolved, X_OK) != 0) {
        return std::nullopt;
    }
    return FolderLocation{resolved, FileIdentity{status.st_dev, status.st_ino}};
}

std::string pathInFolder(const std::string& folder, std::string_view name) {
    std::string path;
    path.reserve(folder.size() + 1 + name.size());
    path.append(folder);
    if (!folder.ends_with('/')) {
        path.push_back('/');
    }
    return path.append(name);
}

int openRegularFile(const char* path, int flags) {
    const auto refuse = [](const struct stat& kind) {
        errno = S_ISDIR(kind.st_mode) ? EISDIR : EINVAL;
        return -1;
    };
    struct stat named {};
    if (::stat(path, &named) != 0) {
        return -1;
    }
    if (!S_ISREG(named.st_mode)) {
        return refuse(named);
    }
    // The path may name something else by the time it is opened: open without waiting, look
    // again at what was opened, and only then read in the ordinary, blocking way.
    Descriptor file(::open(path, flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat opened {};
    if (!file.valid() || ::fstat(file.get(), &opened) != 0) {
        return -1;
    }
    if (!S_ISREG(opened.st_mode)) {
        return refuse(opened);
    }
    const int statusFlags = ::fcntl(file.get(), F_GETFL);
    if (statusFlags < 0 || ::fcntl(file.get(), F_SETFL, statusFlags & ~O_NONBLOCK) != 0) {
        return -1;
    }
    return file.release();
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

EntryStatus examineEntry(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        return {};
    }
    const EntryKind kind = S_ISDIR(status.st_mode)   ? EntryKind::Folder
                           : S_ISLNK(status.st_mode) ? EntryKind::Link
                                                     : EntryKind::File;
    return {kind, FileIdentity{status.st_dev, status.st_ino}};
}

std::string realPath(const std::string& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
        return {};
    }
    std::string result(resolved);
    std::free(resolved);
    return result;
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
    if (renameWithoutReplacing(from, to)) {
        return true;
    }
    return errno == EXDEV && copyAcrossFileSystems(from, to);
}

namespace {

// Removes the entry at path, a folder with everything in it; what cannot go is left.
void removeTree(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        return;
    }
    if (S_ISDIR(status.st_mode)) {
        std::vector<FolderEntry> entries;
        enumerateDirectory(path, entries);
        for (const FolderEntry& entry : entries) {
            if (!isDotName(entry.name.c_str())) {
                removeTree(pathInFolder(path, entry.name));
            }
        }
        ::rmdir(path.c_str());
    } else {
        ::unlink(path.c_str());
    }
}

// A regular file's bytes, permissions and times into a new file at `to` (which must be free).
bool copyRegularFile(const std::string& from, const std::string& to) {
    const Descriptor source(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status {};
    if (!source.valid() || ::fstat(source.get(), &status) != 0) {
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        errno = EINVAL;
        return false;
    }
    const Descriptor copy(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!copy.valid()) {
        return false;
    }
    const struct timespec times[2] = {status.st_atim, status.st_mtim};
    return copyContents(source.get(), copy.get()) &&
           ::fchmod(copy.get(), status.st_mode & 07777) == 0 &&
           ::futimens(copy.get(), times) == 0 && ::fsync(copy.get()) == 0;
}

bool copyLink(const std::string& from, const std::string& to) {
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(from.c_str(), target.data(), target.size());
    if (length < 0) {
        return false;
    }
    target.resize(static_cast<size_t>(length));
    return ::symlink(target.c_str(), to.c_str()) == 0;
}

// Copies the folder at `from` into a new folder at `to`, links inside as links.
bool copyFolder(const std::string& from, const std::string& to) {
    struct stat status {};
    std::vector<FolderEntry> entries;
    if (::stat(from.c_str(), &status) != 0 || !enumerateDirectory(from, entries) ||
        ::mkdir(to.c_str(), 0700) != 0) {
        return false;
    }
    for (const FolderEntry& entry : entries) {
        if (isDotName(entry.name.c_str())) {
            continue;
        }
        const std::string source = pathInFolder(from, entry.name);
        const std::string copy = pathInFolder(to, entry.name);
        struct stat inner {};
        if (::lstat(source.c_str(), &inner) != 0) {
            return false;
        }
        const bool copied = S_ISLNK(inner.st_mode)   ? copyLink(source, copy)
                            : S_ISDIR(inner.st_mode) ? copyFolder(source, copy)
                            : S_ISREG(inner.st_mode) ? copyRegularFile(source, copy)
                                                     : true;
        if (!copied) {
            return false;
        }
    }
    return ::chmod(to.c_str(), status.st_mode & 07777) == 0;
}

} // namespace

bool copyEntry(const std::string& from, const std::string& to) {
    struct stat entry {};
    struct stat target {};
    if (::lstat(from.c_str(), &entry) != 0) {
        return false;
    }
    if (::lstat(to.c_str(), &target) == 0) {
        errno = EEXIST;
        return false;
    }
    const bool isLink = S_ISLNK(entry.st_mode);
    const bool leadsToFolder = ::stat(from.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
    if (isLink && leadsToFolder) {
        return copyLink(from, to);
    }
    // Made under a name of its own beside `to`, and given its name only once whole.
    std::string temporary = folderOf(to) + "/.tolvane-copy-XXXXXX";
    if (::mkdtemp(temporary.data()) == nullptr) {
        return false;
    }
    const std::string made = pathInFolder(temporary, "entry");
    const bool copied =
        S_ISDIR(entry.st_mode) ? copyFolder(from, made) : copyRegularFile(from, made);
    if (!copied || !renameWithoutReplacing(made, to)) {
        keepingErrno([&temporary] { removeTree(temporary); });
        return false;
    }
    ::rmdir(temporary.c_str());
    flushFolder(folderOf(to));
    return true;
}

std::string freeNameIn(const std::string& folder, const std::string& name, int most) {
    for (int n = 1; n <= most; ++n) {
        std::string candidate = copyNameAt(name, n);
        struct stat status {};
        if (::lstat(pathInFolder(folder, candidate).c_str(), &status) != 0 && errno == ENOENT) {
            return candidate;
        }
    }
    errno = EEXIST;
    return {};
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

bool folderIsEmpty(const std::string& path) {
    std::vector<FolderEntry> entries;
    if (!enumerateDirectory(path, entries)) {
        return false;
    }
    for (const FolderEntry& entry : entries) {
        if (!isDotName(entry.name.c_str())) {
            errno = ENOTEMPTY;
            return false;
        }
    }
    return true;
}

FileRead readWholeFile(const std::string& path, std::string& content) {
    content.clear();
    const Descriptor file(openRegularFile(path.c_str(), O_RDONLY));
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

namespace {

// The writing of content into a new file beside path, renamed over path once whole (see
// writeFileAtomically); path itself is replaced, whatever it is.
bool replaceBeside(const std::string& path, std::string_view content, bool flushToDisk) {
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
        keepingErrno([&temporaryName] { ::unlink(temporaryName.c_str()); });
        return false;
    }
    if (flushToDisk) {
        flushFolder(folderOf(path));
    }
    return true;
}

// The largest output file written into in place; a larger one is replaced beside itself, so
// that its old content never has to be held to be put back.
constexpr off_t MaxInPlaceOldSize = 16 << 20;

bool readAllAt(int descriptor, std::string& content, size_t size) {
    content.resize(size);
    size_t done = 0;
    while (done < size) {
        const ssize_t got =
            ::pread(descriptor, content.data() + done, size - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        done += static_cast<size_t>(got);
    }
    return true;
}

// Truncates the open file and writes content from its start.
bool rewrite(int descriptor, std::string_view content) {
    return ::ftruncate(descriptor, 0) == 0 && ::lseek(descriptor, 0, SEEK_SET) == 0 &&
           writeAll(descriptor, content.data(), content.size());
}

} // namespace

bool writeFileAtomically(const std::string& givenPath, std::string_view content, bool flushToDisk) {
    const std::string path = followLinks(givenPath);
    if (path.empty()) {
        return false;
    }
    return replaceBeside(path, content, flushToDisk);
}

OutputWrite writeOutputFile(const std::string& path, std::string_view content,
                            const std::string& inputPath, ExistingOutput existing,
                            bool flushToDisk) {
    struct stat input {};
    const bool inputKnown = ::stat(inputPath.c_str(), &input) == 0;
    const auto isInput = [&](const struct stat& status) {
        return inputKnown && status.st_dev == input.st_dev && status.st_ino == input.st_ino;
    };
    const auto refusal = [&](const struct stat& status) {
        if (!S_ISREG(status.st_mode)) {
            errno = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
            return OutputWrite::NotARegularFile;
        }
        return isInput(status) ? OutputWrite::IsTheInput : OutputWrite::Written;
    };
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0) {
        // Nothing there (a dangling link included): a new file takes the name.
        return errno == ENOENT && replaceBeside(path, content, flushToDisk) ? OutputWrite::Written
                                                                            : OutputWrite::Failed;
    }
    if (const OutputWrite refused = refusal(named); refused != OutputWrite::Written) {
        return refused;
    }
    struct stat self {};
    if (existing == ExistingOutput::Replace || ::lstat(path.c_str(), &self) != 0 ||
        !S_ISREG(self.st_mode) || self.st_size > MaxInPlaceOldSize) {
        return replaceBeside(path, content, flushToDisk) ? OutputWrite::Written
                                                         : OutputWrite::Failed;
    }
    // No link is followed and nothing waits on what the name may have become meanwhile; what
    // was opened is checked again.
    Descriptor file(::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened {};
    if (!file.valid() || ::fstat(file.get(), &opened) != 0) {
        return OutputWrite::Failed;
    }
    if (const OutputWrite refused = refusal(opened); refused != OutputWrite::Written) {
        return refused;
    }
    std::string old;
    if (opened.st_size > MaxInPlaceOldSize ||
        !readAllAt(file.get(), old, static_cast<size_t>(opened.st_size))) {
        return OutputWrite::Failed;
    }
    const bool written = rewrite(file.get(), content) && (!flushToDisk || ::fsync(file.get()) == 0);
    if (!written) {
        keepingErrno([&] { rewrite(file.get(), old); });
        return OutputWrite::Failed;
    }
    return file.close() ? OutputWrite::Written : OutputWrite::Failed;
}

} // namespace tolvane
