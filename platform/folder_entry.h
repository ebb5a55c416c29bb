#pragma once

#include <cstdint>
#include <string>

namespace tolvane {

inline constexpr uint32_t DirectoryAttribute = 16;

// One listed directory entry of a folder pane.
struct FolderEntry {
    std::string name;           // exactly as the directory enumeration returns it
    uint32_t directoryFlag = 0; // DirectoryAttribute for a folder, 0 for a file
};

} // namespace tolvane
