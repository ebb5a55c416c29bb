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

} // namespace tolvane
