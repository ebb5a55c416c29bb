#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

// The settings (INI) file: "[section]" lines open sections, "key=value" lines hold values.
// Section and key names match without regard to ASCII letter case.

// The value of key in section, or defaultValue when the file, the section or the key is
// missing; the result is cut to capacity - 1 bytes.
std::string getProfileString(std::string_view section, std::string_view key,
                             std::string_view defaultValue, size_t capacity,
                             const std::string& path);

// Writes value under key in section, creating the file, the section and the key as needed and
// replacing an earlier value; no value (std::nullopt) removes the key. The file is replaced
// atomically. Returns false when the file cannot be written (it is then left as it was).
bool writeProfileString(std::string_view section, std::string_view key,
                        std::optional<std::string_view> value, const std::string& path);

} // namespace tolvane
