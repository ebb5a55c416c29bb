#pragma once

#include <string>
#include <string_view>

namespace tolvane {

// Letter case as the archive's name hashes, the settings file, the registry, the folder panes
// and the search treat it: only the ASCII letters A-Z and a-z have a case; every other byte
// stands for itself.

constexpr char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char upperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The byte's small-letter form as an unsigned value, for ordering.
constexpr unsigned char foldAsciiCase(char c) {
    return static_cast<unsigned char>(lowerAscii(c));
}

inline bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

// text with each ASCII small letter turned into its capital; other bytes stay.
inline std::string upperCaseAscii(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        c = upperAscii(c);
    }
    return result;
}

// text with each ASCII capital turned into its small letter; other bytes stay.
inline std::string lowerCaseAscii(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        c = lowerAscii(c);
    }
    return result;
}

} // namespace tolvane
