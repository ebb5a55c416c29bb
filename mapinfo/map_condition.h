#pragma once

#include <cstdint>
#include <string>

namespace tolvane {

struct Archive;

// Whether a file is a map that can be read, and when it is not, how it is damaged.
enum class MapFileState {
    Readable,   // it opens as an archive, and what was looked at lies within the file
    Empty,      // 0 bytes long
    NotArchive, // it does not open as an archive: another kind of file, or one that cannot be
                // opened
    Cut,        // the archive file ends before a member that was read, or before the part of
                // its hash table that would find "war3map.w3i"
};

struct MapFileCondition {
    MapFileState state = MapFileState::Readable;
    uint64_t size = 0; // the file's length in bytes
    // For Cut: the length its header and tables call for (archiveLength's extent); 0 when they
    // call for no more than the file holds.
    uint64_t expectedSize = 0;
    // For NotArchive: why it does not open as an archive, in the language in use.
    std::string refusal;

    bool readable() const { return state == MapFileState::Readable; }
};

// A quick look at the file at path, for a listing: it is opened as an archive and its
// "war3map.w3i" read whole, nothing decoded. A cut download loses the end of the file, where
// the tables lie, and then its "war3map.w3i" is not found within it.
MapFileCondition inspectMapFile(const char* path);

// The condition of a file whose archive opened (archive) or did not (null, with the reason
// lastOpenRefusal gives), given whether what was read of it showed it cut.
MapFileCondition mapFileCondition(const char* path, Archive* archive, bool cut);

} // namespace tolvane
