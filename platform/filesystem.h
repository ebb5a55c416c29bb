#pragma once

#include "platform/folder_entry.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tolvane {

// The file-system services the shell works with. Paths are "/"-separated; "/" is the root.
// Names that are not absolute are relative to the process current directory; the shell's
// commands name every entry by its full path (pathInFolder) and never rely on it. Every call
// that fails leaves errno telling why.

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
    // Hands the descriptor over to the caller, who closes it.
    int release() { return std::exchange(descriptor_, -1); }

  private:
    int descriptor_;
};

// Room for a full path read from the settings file (the system's own path limit).
inline constexpr size_t PathCapacity = 4096;

// Every entry of the folder at path, in the order the file system returns them, with "." and
// ".." included except at the root "/", which has neither. A folder (a symbolic link to a
// folder included) has isFolder set. False, with no entries, when the folder cannot be
// read.
bool enumerateDirectory(const std::string& path, std::vector<FolderEntry>& entries);

// Where a folder lies on the disk: two names of one folder have the same identity, and a
// folder put in the place of another has another.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// A folder as a pane shows it: its full path as the system reports it once the folder is
// entered (symbolic links and "." and ".." steps resolved) and its identity.
struct FolderLocation {
    std::string path;
    FileIdentity identity;
};

// The folder at path when it exists and can be entered; nothing (errno set) otherwise.
std::optional<FolderLocation> locateFolder(const std::string& path);

// The full path of the entry name of the folder at folder, byte for byte: nothing is resolved.
std::string pathInFolder(const std::string& folder, std::string_view name);

// Opens path with flags (O_RDONLY or O_RDWR; O_CLOEXEC is added) only when it names a regular
// file, symbolic links followed. A FIFO, socket or device is refused before it is opened and
// the open itself never waits on one (it is made non-blocking and checked again), so no call
// blocks whatever the path names. Returns the descriptor, or -1 with errno set (EISDIR for a
// folder, EINVAL for any other kind of file).
int openRegularFile(const char* path, int flags);

// The current directory's full path, with no trailing "/" except for the root; "" when it
// cannot be read (it was removed, for instance).
std::string currentDirectory();

// Makes path the current directory; on failure the current directory stays as it was.
bool setCurrentDirectory(const std::string& path);

// The full path of name resolved against the current directory without touching the disk:
// "." and ".." steps are folded, ".." at the root stays at the root.
std::string fullPathOf(const std::string& name);

// The same against the folder base (a full path) in place of the current directory.
std::string resolvePath(const std::string& base, const std::string& name);

// The canonical full path of path on disk (every link and "."/".." step resolved), or "" when
// some step of it does not exist or cannot be looked at.
std::string realPath(const std::string& path);

// What a path names, symbolic links followed.
enum class PathKind {
    Missing, // nothing, or nothing this process may look at
    Folder,
    File,  // a regular file
    Other, // a FIFO, a device, a socket
};
struct PathStatus {
    PathKind kind = PathKind::Missing;
    bool readable = false; // a folder this process may list and enter, a file it may read
};
// Looks at path without opening it.
PathStatus examinePath(const std::string& path);

// What an entry is itself: a symbolic link is a link, whatever it leads to.
enum class EntryKind {
    Missing, // nothing, or nothing this process may look at (errno says why)
    Folder,
    Link,
    File, // anything else: a regular file, a FIFO, a device, a socket
};
struct EntryStatus {
    EntryKind kind = EntryKind::Missing;
    FileIdentity identity; // of the entry itself (of a link, not of what it leads to)
    bool operator==(const EntryStatus&) const = default;
};
// Looks at the entry at path without following it.
EntryStatus examineEntry(const std::string& path);

// Creates a folder; false when it exists already or cannot be made.
bool createDirectory(const std::string& name);

// Reads from descriptor into buffer until size bytes are in or the file ends; got says how many
// came. False when a read fails (got then counts what came before).
bool readAll(int descriptor, char* buffer, size_t size, size_t& got);

// Copies the regular file at source (links followed; anything else is refused as
// openRegularFile refuses it) into a new hidden file of the folder targetFolder, with the
// permissions mode, flushed to the disk and closed, ready to be renamed into place. Returns the
// new file's path, or "" (errno set) with nothing left behind.
std::string copyFileBeside(const std::string& source, const std::string& targetFolder, mode_t mode);

// The most entries, and the deepest nesting, that copyFolderBeside and sameFolderContent take.
inline constexpr size_t MaxTreeEntries = 1u << 16;
inline constexpr size_t MaxTreeDepth = 32;

// Copies the folder at source (a link to one followed) into a new hidden folder of the folder
// targetFolder, ready to be renamed into place: its regular files, with the permissions
// fileMode, and its subfolders; symbolic links and special files in it are left out, never
// followed. Every file is flushed to the disk. Returns the new folder's path, or "" (errno set;
// E2BIG past MaxTreeEntries entries or MaxTreeDepth levels) with nothing left behind.
std::string copyFolderBeside(const std::string& source, const std::string& targetFolder,
                             mode_t fileMode);

// Whether the folders at a and b (links to them followed) hold the same regular files under the
// same names, with the same bytes, and the same subfolders, links and special files left out;
// false past MaxTreeEntries entries or MaxTreeDepth levels.
bool sameFolderContent(const std::string& a, const std::string& b);

// Removes the folder at path with everything in it, never through a symbolic link (a link in it
// goes as the link). False (errno set) when something of it could not be removed.
bool removeFolderTree(const std::string& path);

// Renames from to `to`, never replacing an existing entry at `to` (EEXIST). On a file system
// that cannot rename so, a file is linked under its new name and unlinked under the old one
// (when the unlink fails the new link is taken back), and a folder is refused with EXDEV.
bool renameWithoutReplacing(const std::string& from, const std::string& to);

// Moves or renames an entry. Never replaces an existing entry at `to`. A file moved to another
// file system is copied to a temporary name beside the destination, flushed to the disk, given
// its final name, and only then removed at its source; when any step fails the copy is removed
// and the source stays, so the file is never lost or left in both places. A folder does not
// move to another file system.
bool moveEntry(const std::string& from, const std::string& to);

// Copies the entry at `from` to `to`, which must be free: never replaces an existing entry. A
// regular file (or what a link leads to, for a file) is written to a temporary name beside
// `to`, with its permissions and times, flushed and given its name; a folder is copied whole
// (links inside it copied as links, entries that are neither file, folder nor link left out)
// under a temporary name and given its name once complete; a link to a folder is copied as the
// link. When any step fails everything made is removed, so nothing half-copied stays.
bool copyEntry(const std::string& from, const std::string& to);

// The first name of `name` that is free in folder: name itself, else "stem (2).ext", "stem
// (3).ext"... (copyNameAt). Looked at without following links: a link, even one that leads
// nowhere, takes its name. Empty (errno EEXIST) when the first `most` names are taken.
std::string freeNameIn(const std::string& folder, const std::string& name, int most = 1000);

// Deletes a file (never a folder).
bool deleteFile(const std::string& name);

// Removes a folder only when it is empty.
bool removeEmptyFolder(const std::string& name);

// True when the folder at path holds no entry; false (errno ENOTEMPTY, or why it cannot be
// read) otherwise.
bool folderIsEmpty(const std::string& path);

enum class FileRead { Ok, Missing, Failed };

// Reads a whole file into content. Missing when it does not exist, Failed when it exists but
// cannot be read or is no regular file (content is then empty); never blocks on a FIFO.
FileRead readWholeFile(const std::string& path, std::string& content);

// Replaces the file at path with content: a new file is written beside it, flushed and renamed
// over the old one, so the old file stays whole when anything fails. Keeps the old file's
// permissions. A symbolic link is written through: the file it leads to is replaced, beside
// itself, and the link stays. False when the file could not be replaced. With flushToDisk
// false nothing waits for the disk: readers still never see a half-written file, but a system
// crash may lose the new content (for files that are only a cache, such as thumbnails).
bool writeFileAtomically(const std::string& path, std::string_view content,
                         bool flushToDisk = true);

// What became of an output file that a user named.
enum class OutputWrite {
    Written,
    NotARegularFile, // the name leads (links followed) to a folder, FIFO, socket or device
    IsTheInput,      // the name leads to the input file itself (through links or a hard link)
    Failed,          // the content could not be written (errno says why)
};

// How an output file that exists as a regular file takes the new content.
enum class ExistingOutput {
    // A new file is written beside it and renamed over it, so nobody ever sees it
    // half-written.
    Replace,
    // The content goes into that very file (truncated, written, closed), so that a program
    // holding it open reads the new content through its own descriptor. Only a regular file
    // named directly (not through a link) of at most 16 MiB is written so; anything else is
    // replaced as above. When the write fails the old content is written back.
    WriteInPlace,
};

// Writes content to the output file at path, made from the file at inputPath. Refuses, and
// touches nothing, when path leads to anything but a regular file or to the input itself. A
// symbolic link at path is never written through: it is replaced by the new file (or, when it
// leads to nothing, it gives its name to the new file). A new file is always written beside
// and renamed into place. With flushToDisk false nothing waits for the disk (for caches).
OutputWrite writeOutputFile(const std::string& path, std::string_view content,
                            const std::string& inputPath, ExistingOutput existing,
                            bool flushToDisk = true);

} // namespace tolvane
