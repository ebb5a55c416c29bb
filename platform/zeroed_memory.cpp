/*
 * Gets zero-filled blocks from calloc and returns them through free, refusing zero and oversized
 * requests beforehand.
 */
#include "platform/zeroed_memory.h"

#include <cstdlib>

namespace tolvane {

void* allocateZeroed(size_t byteCount) {
    if (byteCount == 0 || byteCount > MaxZeroedAllocation) {
        return nullptr;
    }
    return std::calloc(1, byteCount);
}

void releaseZeroed(void* memory) {
    std::free(memory);
}

} // namespace tolvane
