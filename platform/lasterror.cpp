/*
 * Holds one error code per thread; reading it does not clear it.
 */
#include "platform/lasterror.h"

namespace tolvane {

namespace {
thread_local uint32_t lastError = 0;
} // namespace

void setLastError(uint32_t code) {
    lastError = code;
}

uint32_t getLastError() {
    return lastError;
}

} // namespace tolvane
