#pragma once

#include <string>

namespace tolvane {

// The running executable's full path (from /proc/self/exe); empty when it cannot be read.
std::string executablePath();

// True when path names an existing directory (symbolic links followed).
bool isExistingDirectory(const char* path);

} // namespace tolvane
