#include "play/map_place.h"

#include "platform/filesystem.h"
#include "platform/path_steps.h"
#include "play/game.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvane {
namespace {

constexpr std::string_view MapsFolder = "Maps";
constexpr std::string_view DownloadFolder = "Maps/Download";
// How many names "Name (2).w3x"... a copy tries before it gives up.
constexpr int MostCopyNames = 1000;
// How much of each file a comparison of contents reads at a time.
constexpr size_t CompareBlock = 1 << 20;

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
    std::string firstBlock(CompareBlock, '\0');
    std::string secondBlock(CompareBlock, '\0');
    for (;;) {
        size_t firstGot = 0;
        size_t secondGot = 0;
        if (!readAll(first.get(), firstBlock.data(), CompareBlock, firstGot) ||
            !readAll(second.get(), secondBlock.data(), CompareBlock, secondGot) ||
            firstGot != secondGot ||
            firstBlock.compare(0, firstGot, secondBlock, 0, secondGot) != 0) {
            return false;
        }
        if (firstGot < CompareBlock) {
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

// Whether the name a copy would take at candidate is free (true), or holds the map already
// (same set true): a file with its bytes, or for a folder map a folder with its files. An entry
// is looked at itself, so that a link of any kind takes its name.
bool nameIsFree(const std::string& candidate, const std::string& map, bool& same) {
    const EntryStatus entry = examineEntry(candidate);
    const bool folderMap = examinePath(map).kind == PathKind::Folder;
    same = folderMap ? entry.kind == EntryKind::Folder && sameFolderContent(map, candidate)
                     : entry.kind == EntryKind::File && sameContent(map, candidate);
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
        const std::string candidate = pathInFolder(place.downloadFolder, copyNameAt(name, n));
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
    const bool folderMap = examinePath(mapPath).kind == PathKind::Folder;
    const std::string temporary =
        folderMap ? copyFolderBeside(mapPath, folder, 0644) : copyFileBeside(mapPath, folder, 0644);
    if (temporary.empty()) {
        return PlaceFailure::CopyFailed;
    }
    const auto removeTemporary = [&] {
        if (folderMap) {
            removeFolderTree(temporary);
        } else {
            ::unlink(temporary.c_str());
        }
    };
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
            removeTemporary();
            errno = why;
            return failure;
        }
    }
    removeTemporary();
    return PlaceFailure::NoFreeName;
}

} // namespace tolvane
