#pragma once

#include <string_view>

namespace tolvane {

// Letter case as the settings file, the registry and the folder panes treat it: the ASCII
// letters A-Z count as a-z; every other byte stands for itself.

inline unsigned char foldAsciiCase(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

inline bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (foldAsciiCase(a[i]) != foldAsciiCase(b[i])) {
            return false;
        }
    }
    return true;
}

} // namespace tolvane
