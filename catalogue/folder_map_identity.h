#pragma once

#include "catalogue/catalogue.h"

#include <optional>
#include <string>

namespace tolvane {

// The stamp an index run compares for a folder map (isFolderMap): the sizes of its member files
// added up, and the latest modification time of its files and folders, so that a member
// changed, added, removed or renamed makes the map changed. None when it cannot be walked
// (walkFolderMembers).
std::optional<Catalogue::FileStamp> folderMapStamp(const std::string& path);

// The content identity of a folder map, in the form contentHash gives a file's: XXH3 128-bit
// over its member files in the order walkFolderMembers gives them, each as its name (as an
// archive names members), a zero byte, its size as 8 little-endian bytes and its bytes. Two
// copies of a folder map have one identity; a folder map and an archive built from the same
// members do not (the archive's is that of its file's bytes). Symbolic links and special files
// in the folder are no members and count for nothing. None when it cannot be walked or a member
// cannot be read whole.
std::optional<std::string> folderMapHash(const std::string& path);

} // namespace tolvane
