#pragma once

#include "shell/folder_watch.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

namespace tolvane::test {

// A clock that moves only when the test moves it.
class ManualClock {
  public:
    WatchClock::time_point now() const {
        return WatchClock::time_point{} + std::chrono::milliseconds(elapsed_.load());
    }
    void advance(std::chrono::milliseconds by) { elapsed_ += by.count(); }
    // Options that read this clock.
    FolderWatchOptions on(FolderWatchOptions options) {
        options.now = [this] { return now(); };
        return options;
    }

  private:
    std::atomic<int64_t> elapsed_ = 1'000'000; // far from the clock's epoch
};

// What a FolderWatch told, in order.
class ToldFolders {
  public:
    FolderWatch::Changed recorder() {
        return [this](const std::vector<std::string>& folders) {
            const std::lock_guard lock(mutex_);
            told_.push_back(folders);
        };
    }
    std::vector<std::vector<std::string>> all() const {
        const std::lock_guard lock(mutex_);
        return told_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::vector<std::string>> told_;
};

} // namespace tolvane::test
