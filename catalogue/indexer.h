#pragma once

#include "catalogue/catalogue.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tolvane {

// Where an index run stands, handed to the progress callback as maps are written: at most ten
// times a second, and once more when the last map is written.
struct IndexProgress {
    size_t done = 0;  // maps read so far
    size_t total = 0; // maps to read (new or changed)
    double elapsedSeconds = 0;
};

// What an index run did.
struct IndexReport {
    size_t read = 0;         // new or changed maps read
    size_t unchanged = 0;    // maps whose size and modification time had not changed
    size_t removed = 0;      // catalogued maps no longer there
    size_t withProblems = 0; // maps of the run's folders with a missing or damaged part, read
                             // in this run or an earlier one
    bool cancelled = false;
    // Folders of the run that could not be read: their maps were kept as they were.
    std::vector<std::string> unreachable;
};

struct IndexOptions {
    std::string settingsPath; // where map comments are read; none when empty
    unsigned threads = 0;     // readers; 0 means one per processor the process may run on
    size_t batchSize = 64;    // most maps per committed transaction
    std::function<void(const IndexProgress&)> progress;
    // A stop requested ends the run between two folders of its walk (changing nothing then) or
    // between two maps.
    std::stop_token stop;
    // Called on the walking thread before each folder is listed (tests stop a run here).
    std::function<void(const std::string& folder)> beforeList;
    // Called on a reading thread before each map file is read (tests slow reading down here).
    std::function<void(const std::string& path)> beforeRead;
};

// The devices of the pseudo file systems mounted (proc, sysfs, devtmpfs and the like, found by
// their type in the mount table), which a walk never enters; none when the table cannot be read.
std::set<dev_t> pseudoFileSystems();

// Files whose name ends in ".w3m" or ".w3x", in any case.
bool isMapFileName(std::string_view name);

// The full path the catalogue keeps for a folder the user names: absolute, symbolic links
// resolved, no trailing "/" (except for "/" itself).
std::string catalogueFolderPath(const std::string& folder);

// The full path the catalogue keeps for a file the user names: in its folder as
// catalogueFolderPath gives it, under its own name (a symbolic link stays one, as a walk finds it).
std::string catalogueFilePath(const std::string& file);

// The record of the one map file or folder map at path (a full path, as catalogueFilePath gives
// it), read as an index run reads it and hashed whole, its comment from settingsPath. None when
// it is neither a regular file nor a folder map, or does not open as a map: nothing of it is to
// be catalogued.
std::optional<MapRecord> readMapFile(const std::string& path, const std::string& settingsPath);

// Writes record unless the catalogue holds its file as it was read already (the same size and
// modification time, its content identified), so that a map given by name is catalogued before
// it is tagged or rated, and a map catalogued already keeps its entry; then a map of its size
// known by a partial identity is hashed whole.
void catalogueMapFile(Catalogue& catalogue, const MapRecord& record);

// Brings the catalogue up to date with the map files under root (a folder, walked
// recursively; a folder map found there (isFolderMap) is one map, not walked into, its stamp
// and identity taken from its files (folderMapStamp, folderMapHash); a symbolic link to a folder is
// followed once, so a link loop ends, and the folder's maps are catalogued under its real path,
// wherever it lies; pseudo file systems, found by their type in the mount table (proc, sysfs,
// devtmpfs, devpts, cgroup and the like), are never entered): new and changed files (size or
// modification time differ) are read, unchanged ones are not opened, catalogued files no longer
// there are removed (except under a subfolder that could not be read). A file read is hashed whole
// only when its content must be compared (another file of the run has its size, or
// Catalogue::mustHashWhole); any other gets a partial identity, and a map catalogued before with
// one is hashed whole once a map of its size is written (Catalogue::completeIdentities). A damaged
// map is recorded with its problems. Maps are read on several threads while this thread writes
// those already read in transactions of at most batchSize maps, so the catalogue is consistent
// whenever the run stops and no other writer waits longer than one short transaction. Throws
// CatalogueError when root is no readable folder, or when the catalogue cannot be written, and
// std::system_error when a thread cannot be started; the reading threads then stop too.
IndexReport indexFolder(Catalogue& catalogue, const std::string& root, const IndexOptions& options);

// The same over several folders (full paths as catalogueFolderPath gives them) at once: a map
// reached from two of them (one inside the other, or through a link) is found once, by its
// real path. A folder that cannot be read is named in the report's
// unreachable, and its maps are kept.
IndexReport indexFolders(Catalogue& catalogue, const std::vector<std::string>& folders,
                         const IndexOptions& options);

// Brings the catalogue up to date with every folder of the collection (Catalogue::roots).
IndexReport indexCollection(Catalogue& catalogue, const IndexOptions& options);

} // namespace tolvane
