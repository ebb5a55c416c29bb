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

// The n-th name a copy of name takes where name is taken: name itself for n = 1, then "stem
// (n).ext", the extension being what follows the last dot (none for a name that starts with
// its only dot).
inline std::string copyNameAt(std::string_view name, int n) {
    if (n <= 1) {
        return std::string(name);
    }
    const size_t dot = name.rfind('.');
    const size_t stemEnd = dot == std::string_view::npos || dot == 0 ? name.size() : dot;
    return std::string(name.substr(0, stemEnd)) + " (" + std::to_string(n) + ")" +
           std::string(name.substr(stemEnd));
}

} // namespace tolvane
