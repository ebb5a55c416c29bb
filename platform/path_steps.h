#pragma once

#include <string>
#include <string_view>

namespace tolvane {

// A path cut at its last '/', taken as text (nothing is looked up on disk).

// The folder part: everything before the last '/', "/" for an entry of the root, empty when
// path has no '/'.
inline std::string parentFolderOf(std::string_view path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) {
        return {};
    }
    return slash == 0 ? std::string("/") : std::string(path.substr(0, slash));
}

// Whether path lies beneath folder, at any depth (folder itself does not): "/a/b" lies beneath
// "/a" and "/", "/ab" does not lie beneath "/a".
inline bool isBeneathFolder(std::string_view path, std::string_view folder) {
    return path.size() > folder.size() && path.starts_with(folder) &&
           (folder == "/" || path[folder.size()] == '/');
}

// The last step: everything after the last '/', the whole path when it has none.
inline std::string lastPathStep(std::string_view path) {
    const size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

} // namespace tolvane
