#pragma once

#include <string>

namespace tolvane {

// One listed directory entry of a folder pane.
struct FolderEntry {
    std::string name;      // exactly as the directory enumeration returns it
    bool isFolder = false; // a folder, or a symbolic link to one
};

} // namespace tolvane
