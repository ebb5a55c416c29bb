#pragma once

#include <filesystem>
#include <functional>

namespace tolvane::test {

// Makes a FIFO (named pipe) at path; false when it cannot be made.
bool makeFifo(const std::filesystem::path& path);

// Runs call and tells whether it came back without waiting on the FIFO at fifo. Should the call
// still be running after a generous delay (a reader stuck in the FIFO's open or read, waiting
// for a writer that never comes), the FIFO is opened for writing and closed again, which lets
// such a reader go on, and the answer is false: a fault shows as a failed test, not as a hang.
bool returnsWithoutWaitingOn(const std::filesystem::path& fifo, const std::function<void()>& call);

} // namespace tolvane::test
