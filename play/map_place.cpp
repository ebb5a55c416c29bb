#include "play/map_place.h"

#include "platform/filesystem.h"
#include "platform/path_steps.h"
#include "play/game.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvane {
namespace {

constexpr std::string_view MapsFolder = "Maps";
constexpr std::string_view DownloadFolder = "Maps/Download";
// How many names "Name (2).w3x"... a copy tries before it gives up.
constexpr int MostCopyNames = 1000;
constexpr size_t CopyBlock = 1 << 20;

// A path under base (base + "/" + rest) as the game names it: rest with "\" separators.
std::string gamePath(const std::string& base, const std::string& path) {
    std::string relative = path.substr(base.size() + (base.ends_with('/') ? 0 : 1));
    for (char& c : relative) {
        if (c == '/') {
            c = '\\';
        }
    }
    return relative;
}

// The n-th name a copy of name tries: name itself, then "stem (n).ext".
std::string copyName(const std::string& name, int n) {
    if (n == 1) {
        return name;
    }
    const size_t dot = name.rfind('.');
    const size_t stemEnd = dot == std::string::npos || dot == 0 ? name.size() : dot;
    return name.substr(0, stemEnd) + " (" + std::to_string(n) + ")" + name.substr(stemEnd);
}

bool readFully(int descriptor, char* buffer, size_t size, size_t& got) {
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

bool writeFully(int descriptor, const char* buffer, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(descriptor, buffer, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        buffer += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// True when the regular files at a and b hold the same bytes.
bool sameContent(const std::string& a, const std::string& b) {
    Descriptor first(openRegularFile(a.c_str(), O_RDONLY));
    Descriptor second(openRegularFile(b.c_str(), O_RDONLY));
    struct stat firstStatus {};
    struct stat secondStatus {};
    if (!first.valid() || !second.valid() || ::fstat(first.get(), &firstStatus) != 0 ||
        ::fstat(second.get(), &secondStatus) != 0 || firstStatus.st_size != secondStatus.st_size) {
        return false;
    }
    std::string firstBlock(CopyBlock, '\0');
    std::string secondBlock(CopyBlock, '\0');
    for (;;) {
        size_t firstGot = 0;
        size_t secondGot = 0;
        if (!readFully(first.get(), firstBlock.data(), CopyBlock, firstGot) ||
            !readFully(second.get(), secondBlock.data(), CopyBlock, secondGot) ||
            firstGot != secondGot ||
            firstBlock.compare(0, firstGot, secondBlock, 0, secondGot) != 0) {
            return false;
        }
        if (firstGot < CopyBlock) {
            return true;
        }
    }
}

// Creates folder and the folders above it up to (not including) base.
bool createFolders(const std::string& base, const std::string& folder) {
    size_t start = base.size() + 1;
    while (start <= folder.size()) {
        size_t end = folder.find('/', start);
        if (end == std::string::npos) {
            end = folder.size();
        }
        const std::string step = folder.substr(0, end);
        const PathKind kind = examinePath(step).kind;
        if (kind != PathKind::Folder && kind != PathKind::Missing) {
            errno = ENOTDIR;
            return false;
        }
        if (kind == PathKind::Missing && !createDirectory(step) &&
            examinePath(step).kind != PathKind::Folder) {
            if (errno == EEXIST) {
                errno = ENOTDIR; // a link that leads nowhere has the folder's name
            }
            return false;
        }
        start = end + 1;
    }
    return true;
}

// Writes the bytes of the map into a new hidden file of folder; its path, or empty (errno set).
std::string writeTemporaryCopy(const std::string& folder, const std::string& mapPath) {
    Descriptor source(openRegularFile(mapPath.c_str(), O_RDONLY));
    if (!source.valid()) {
        return {};
    }
    std::string temporary = pathInFolder(folder, ".tolvane-copy-XXXXXX");
    Descriptor copy(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!copy.valid()) {
        return {};
    }
    std::string block(CopyBlock, '\0');
    bool written = true;
    for (;;) {
        size_t got = 0;
        if (!readFully(source.get(), block.data(), CopyBlock, got) ||
            !writeFully(copy.get(), block.data(), got)) {
            written = false;
            break;
        }
        if (got < CopyBlock) {
            break;
        }
    }
    written = written && ::fchmod(copy.get(), 0644) == 0 && ::fsync(copy.get()) == 0;
    if (!copy.close() || !written) {
        const int error = errno;
        ::unlink(temporary.c_str());
        errno = error;
        return {};
    }
    return temporary;
}

// Gives the temporary file the name to, unless an entry has that name already (EEXIST).
bool renameWithoutReplacing(const std::string& temporary, const std::string& to) {
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    // A file system that cannot rename without replacing: a second link never replaces either.
    if (::link(temporary.c_str(), to.c_str()) != 0) {
        return false;
    }
    ::unlink(temporary.c_str());
    return true;
}

// Whether the name a copy would take at candidate is free (true), or holds the map already
// (same set true): an entry is looked at itself, so that a link of any kind takes its name.
bool nameIsFree(const std::string& candidate, const std::string& map, bool& same) {
    const EntryStatus entry = examineEntry(candidate);
    same = entry.kind == EntryKind::File && sameContent(map, candidate);
    // An entry that cannot be looked at is tried: the copy then says why it cannot be made.
    return entry.kind == EntryKind::Missing;
}

// Whether the folder at download, once made, lies where the game reads it: missing, or a folder
// inside the folder that maps (links followed) leads to.
bool staysInMaps(const std::string& download, const std::string& maps) {
    const EntryStatus entry = examineEntry(download);
    if (entry.kind == EntryKind::Missing) {
        return true;
    }
    const std::string real = realPath(download);
    return !real.empty() && !maps.empty() && isBeneathFolder(real, maps);
}

} // namespace

PlaceFailure planMapPlace(const std::string& gameFolder, const std::string& mapPath,
                          MapPlace& place) {
    place = MapPlace{};
    const std::string map = realPath(mapPath);
    if (map.empty()) {
        return PlaceFailure::MapUnreadable;
    }
    // A map inside Maps (Maps itself may be a link to the collection) is read where it is.
    const std::string mapsFolder = findIgnoringCase(gameFolder, MapsFolder);
    const std::string maps = realPath(mapsFolder);
    if (!maps.empty() && isBeneathFolder(map, maps)) {
        place.loadFile = gamePath(gameFolder, mapsFolder) + "\\" + gamePath(maps, map);
        return PlaceFailure::None;
    }
    place.downloadFolder = findIgnoringCase(gameFolder, DownloadFolder);
    if (!staysInMaps(place.downloadFolder, maps)) {
        return PlaceFailure::LeavesMaps;
    }
    const std::string name = lastPathStep(mapPath);
    for (int n = 1; n <= MostCopyNames; ++n) {
        const std::string candidate = pathInFolder(place.downloadFolder, copyName(name, n));
        bool same = false;
        const bool free = nameIsFree(candidate, map, same);
        if (free || same) {
            place.loadFile = gamePath(gameFolder, candidate);
            place.copyTo = free ? candidate : std::string();
            return PlaceFailure::None;
        }
    }
    return PlaceFailure::NoFreeName;
}

PlaceFailure copyMapIntoPlace(const std::string& gameFolder, const std::string& mapPath,
                              MapPlace& place) {
    if (place.copyTo.empty()) {
        return PlaceFailure::None;
    }
    const std::string folder = parentFolderOf(place.copyTo);
    if (!createFolders(gameFolder, folder)) {
        return PlaceFailure::CopyFailed;
    }
    // Made or not, the folder must still lie where the game reads it.
    if (!staysInMaps(folder, realPath(findIgnoringCase(gameFolder, MapsFolder)))) {
        return PlaceFailure::LeavesMaps;
    }
    const std::string temporary = writeTemporaryCopy(folder, mapPath);
    if (temporary.empty()) {
        return PlaceFailure::CopyFailed;
    }
    // Another program may take the planned name meanwhile: the copy then takes the next free
    // one (or none at all, when the file that came holds the same content).
    for (int attempt = 0; attempt < MostCopyNames; ++attempt) {
        if (renameWithoutReplacing(temporary, place.copyTo)) {
            return PlaceFailure::None;
        }
        const int error = errno;
        PlaceFailure failure = PlaceFailure::CopyFailed;
        if (error == EEXIST) {
            MapPlace replanned;
            failure = planMapPlace(gameFolder, mapPath, replanned);
            if (failure == PlaceFailure::None) {
                place = replanned;
            }
        }
        if (failure != PlaceFailure::None || place.copyTo.empty()) {
            const int why = failure == PlaceFailure::CopyFailed ? error : errno;
            ::unlink(temporary.c_str());
            errno = why;
            return failure;
        }
    }
    ::unlink(temporary.c_str());
    return PlaceFailure::NoFreeName;
}

} // namespace tolvane
