#pragma once

#include <cstdint>

namespace tolvane {

// Error codes that the archive reader and the sector decompression leave in the calling
// thread's last-error value. The numbers are part of the reader's contract and never change.
inline constexpr uint32_t ErrorFileNotFound = 2;      // archive file or member not found
inline constexpr uint32_t ErrorInvalidParameter = 87; // a required argument is missing
inline constexpr uint32_t ErrorFileInvalid = 1006;    // a member entry that cannot be used

// The calling thread's last-error value: 0 until something sets it. Each thread has its own.
void setLastError(uint32_t code);
uint32_t getLastError();

} // namespace tolvane
