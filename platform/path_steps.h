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

// The last step: everything after the last '/', the whole path when it has none.
inline std::string lastPathStep(std::string_view path) {
    const size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

} // namespace tolvane
