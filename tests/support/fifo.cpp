#include "tests/support/fifo.h"

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace tolvane::test {

namespace {

// Far longer than any open of a file takes; only a call that waits on the FIFO reaches it.
constexpr std::chrono::seconds StuckAfter{10};

} // namespace

bool makeFifo(const std::filesystem::path& path) {
    return ::mkfifo(path.c_str(), 0644) == 0;
}

bool returnsWithoutWaitingOn(const std::filesystem::path& fifo, const std::function<void()>& call) {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread runner([&] {
        call();
        const std::lock_guard lock(mutex);
        done = true;
        finished.notify_one();
    });
    bool returned = false;
    {
        std::unique_lock lock(mutex);
        returned = finished.wait_for(lock, StuckAfter, [&done] { return done; });
    }
    while (!returned) {
        // A writer that comes and goes: a blocked open returns, a blocked read sees the end.
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0) {
            ::close(writer);
        }
        std::unique_lock lock(mutex);
        if (finished.wait_for(lock, std::chrono::milliseconds(100), [&done] { return done; })) {
            break;
        }
    }
    runner.join();
    return returned;
}

} // namespace tolvane::test
