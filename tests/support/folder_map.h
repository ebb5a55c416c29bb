#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tolvane::test {

// Lays the members of the archive file at archive out as the folder map folder (made, with its
// subfolders, when missing): each name of its "(listfile)" that opens and reads whole becomes
// the file at that path, its '\' steps as folders. Returns the names written; empty when the
// archive does not open or has no "(listfile)".
std::vector<std::string> unpackToFolderMap(const std::filesystem::path& archive,
                                           const std::filesystem::path& folder);

} // namespace tolvane::test
