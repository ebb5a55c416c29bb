#pragma once

#include "platform/folder_entry.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

// The file-system services the shell works with. Paths are "/"-separated; "/" is the root.
// Names that are not absolute are relative to the process current directory, which the shell
// treats as part of its state.

// Room for a full path read from the settings file (the system's own path limit).
inline constexpr size_t PathCapacity = 4096;

// Every entry of the current directory, in the order the file system returns them, with "."
// and ".." included except at the root "/", which has neither. A folder (a symbolic link to a
// folder included) gets DirectoryAttribute. False, with no entries, when the directory cannot
// be read.
bool enumerateCurrentDirectory(std::vector<FolderEntry>& entries);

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

// Creates a folder; false when it exists already or cannot be made.
bool createDirectory(const std::string& name);

// Moves or renames an entry. Never replaces an existing entry at `to`. A file moved to another
// file system is copied to a temporary name beside the destination, flushed to the disk, given
// its final name, and only then removed at its source; when any step fails the copy is removed
// and the source stays, so the file is never lost or left in both places. A folder does not
// move to another file system.
bool moveEntry(const std::string& from, const std::string& to);

// Deletes a file (never a folder).
bool deleteFile(const std::string& name);

// Removes a folder only when it is empty.
bool removeEmptyFolder(const std::string& name);

enum class FileRead { Ok, Missing, Failed };

// Reads a whole file into content. Missing when it does not exist, Failed when it exists but
// cannot be read (content is then empty).
FileRead readWholeFile(const std::string& path, std::string& content);

// Replaces the file at path with content: a new file is written beside it, flushed and renamed
// over the old one, so the old file stays whole when anything fails. Keeps the old file's
// permissions. False when the file could not be replaced. With flushToDisk false nothing waits
// for the disk: readers still never see a half-written file, but a system crash may lose the
// new content (for files that are only a cache, such as thumbnails).
bool writeFileAtomically(const std::string& path, std::string_view content,
                         bool flushToDisk = true);

} // namespace tolvane
