/*
 * Checks that the last error is kept per thread: a new thread starts at 0, and what it sets does
 * not reach the thread that started it.
 */
#include "platform/lasterror.h"

#include <gtest/gtest.h>
#include <thread>

namespace tolvane {
namespace {

TEST(LastError, EachThreadKeepsItsOwnValue) {
    setLastError(ErrorFileInvalid);
    // Starts at 1, so the 0 expected below must come from the other thread.
    uint32_t seenByOtherThread = 1;
    std::thread other([&] {
        seenByOtherThread = getLastError();
        setLastError(ErrorFileNotFound);
    });
    // Joining first makes the other thread's result visible here without a data race.
    other.join();
    EXPECT_EQ(seenByOtherThread, 0u);
    EXPECT_EQ(getLastError(), ErrorFileInvalid);
}

} // namespace
} // namespace tolvane
