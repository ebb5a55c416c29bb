#pragma once

#include <optional>
#include <string>

namespace tolvane {

// The content hash of the file at path: XXH3 128-bit over its bytes, as 32 lower-case hex
// digits. No value when the file cannot be read.
std::optional<std::string> contentHash(const std::string& path);

} // namespace tolvane
