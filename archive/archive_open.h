#pragma once

#include "platform/file_reader.h"

#include <cstdint>
#include <optional>

namespace tolvane {

// The offset of the first archive header in file: the first multiple of 512 below the file's
// size whose 32 bytes start with one of the two magics. The search ends with none at the
// first read that fails or comes back shorter than 32 bytes.
std::optional<uint32_t> findHeader(const FileReader& file);

} // namespace tolvane
