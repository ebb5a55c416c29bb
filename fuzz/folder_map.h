#pragma once

// The layout of a folder map fuzz input, shared by the target and the seed maker: a run of
// entries, each one byte (its name's index in FolderMapNames in the low 4 bits, its kind in
// the next 2), a 32-bit length and that many bytes.

#include <array>
#include <cstddef>
#include <cstdint>

namespace tolvane::fuzz {

// The names an entry may take: the members the readers look for, in other cases and nested.
inline constexpr std::array<const char*, 10> FolderMapNames = {
    "war3map.w3i", "war3map.wts",    "war3mapMap.blp",    "war3map.mmp",     "war3mapPreview.tga",
    "WAR3MAP.W3I", "War3MapMap.BLP", "war3mapImported/a", "war3mapImported", "war3map.j"};

// What an entry becomes in the folder.
enum class FolderEntryKind : uint8_t {
    File = 0,       // a file holding the bytes
    LinkOut = 1,    // a symbolic link to a file outside the folder holding the bytes
    Folder = 2,     // a folder (the bytes unused)
    LinkInside = 3, // a symbolic link to the folder's "war3map.j"
};

inline constexpr size_t MaxFolderMapEntries = 12;

} // namespace tolvane::fuzz
