#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tolvane {

// The number that text writes in plain decimal digits. Nothing else is taken: no sign, no
// space, no base prefix, no leading zero ("0" itself aside: "08" or "010" could as well be
// meant in octal), no fraction or exponent, no text after the digits, and no number past the
// type's range (so nothing wraps round).
inline std::optional<uint64_t> parseWholeNumber(std::string_view text) {
    uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || (text.size() > 1 && text.front() == '0') || error != std::errc() ||
        stop != end) {
        return std::nullopt;
    }
    return value;
}

// The int that text writes in decimal digits with an optional minus sign, as the settings file
// keeps a number (a window left of the first screen has a negative place), and nothing else:
// no space, no text after the digits, no number past int's range.
inline std::optional<int> parseInteger(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

} // namespace tolvane
