#pragma once

#include "archive/archive.h"
#include "mapinfo/member_reader.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <tl/expected.hpp>

namespace tolvane {

// The two forms a map has on the disk: an MPQ archive file, or a folder map, a folder named like
// a map file ("Hero Arena.w3x") that holds the archive's members as plain files, member names as
// paths ("war3mapImported\Hero.blp" is the file "war3mapImported/Hero.blp" of the folder).
enum class MapForm { Archive, Folder };

// Whether name ends in ".w3m" or ".w3x", in any case.
bool hasMapExtension(std::string_view name);

// Whether the folder at path (a link to one followed) is a folder map: its name has a map
// extension and it holds an entry named "war3map.w3i" (ASCII case ignored) that is no folder.
// Nothing is opened but the folder.
bool isFolderMap(const std::string& path);

// The largest number of member files, and the deepest nesting of folders, that a folder map's
// listing takes: far beyond the members of any real map.
inline constexpr size_t MaxFolderMembers = 1u << 16;
inline constexpr size_t MaxFolderDepth = 32;

// The detail of a member of a folder map that is not read because it could lead out of the
// folder: a symbolic link on its way, a "..", "." or empty step in its name, or a special file.
inline constexpr const char* OutsideFolderDetail =
    "a link, a special file or a name that leads out of the map's folder: not read";

// The members of one map, whichever form it has: an open archive, or the open folder of a
// folder map. Move-only; the archive or the folder is closed when the source goes.
class MapSource {
  public:
    MapSource() = default;
    // Opens the map at path: as a folder map when isFolderMap says it is one, else as an archive
    // (OpenedArchive(path)). Empty when neither opens; for an archive, the reason is where
    // openArchive leaves it (the last-error value, lastOpenRefusal).
    explicit MapSource(const char* path);
    ~MapSource();
    MapSource(MapSource&& other) noexcept;
    MapSource& operator=(MapSource&& other) noexcept;
    MapSource(const MapSource&) = delete;
    MapSource& operator=(const MapSource&) = delete;

    explicit operator bool() const { return archive_ || folder_ >= 0; }
    MapForm form() const { return folder_ >= 0 ? MapForm::Folder : MapForm::Archive; }
    // The open archive; nullptr for a folder map or an empty source.
    Archive* archive() const { return archive_.get(); }
    // The descriptor of the folder map's folder; -1 for an archive or an empty source.
    int folder() const { return folder_; }

  private:
    OpenedArchive archive_;
    int folder_ = -1;
};

// Reads the member name of source whole, as readMember(Archive&, ...) does for an archive. In a
// folder map, name is split into steps at '\' and '/', each step found as named or else as the
// entry whose name matches it with ASCII case ignored (the first in byte order when several
// do), and never through a symbolic link: a member reached through one, named with a "..", "."
// or empty step, or that is a special file is Refused; a folder there is Absent; a file larger
// than MaxMemberSize is Damaged, and nothing is allocated for it.
std::optional<MemberBlock> readMember(const MapSource& source, const char* name, size_t spareZeros,
                                      MemberState* state = nullptr);

// Opens the member file name of a folder map as readMember finds it, for reading: the
// descriptor (the caller closes it), or -1 with how the member fared in *state (Absent or
// Refused). Always -1 for an archive.
int openFolderMember(const MapSource& source, const char* name, MemberState* state);

// The maximum of players of the map's file header (readMaxPlayers); none for a folder map, which
// has no header.
std::optional<uint32_t> readHeaderMaxPlayers(const MapSource& source);

// One member file of a folder map as walkFolderMembers hands it over.
struct FolderMemberFile {
    std::string name; // its path in the folder, steps joined by '\' as an archive names members
    int descriptor;   // open for reading; closed once the callback returns
    struct stat info; // of the file itself
};

// What walkFolderMembers saw.
struct FolderWalk {
    size_t files = 0;           // regular files handed over
    uint64_t bytes = 0;         // their sizes added up
    int64_t latestChangeNs = 0; // the latest modification time of a file or folder of the map
    size_t skipped = 0;         // links and special files, which are no members
};

// Hands every regular file under a folder map's folder to visit: each folder's entries in byte
// order of their names, a subfolder walked at its name's place, never through a symbolic link. The
// reason, in English, when a folder of it cannot be read, or it holds more than MaxFolderMembers
// files or folders deeper than MaxFolderDepth.
tl::expected<FolderWalk, std::string>
walkFolderMembers(const MapSource& source,
                  const std::function<void(const FolderMemberFile&)>& visit);

} // namespace tolvane
