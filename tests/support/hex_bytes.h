#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace tolvane::test {

// The bytes written as hex numbers separated by white space ("00 04 FF").
inline std::vector<uint8_t> fromHex(const std::string& hex) {
    std::istringstream text(hex);
    std::vector<uint8_t> bytes;
    unsigned value = 0;
    while (text >> std::hex >> value) {
        bytes.push_back(static_cast<uint8_t>(value));
    }
    return bytes;
}

} // namespace tolvane::test
