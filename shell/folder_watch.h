#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace tolvane {

using WatchClock = std::chrono::steady_clock;

// Gathers the folders that changed and says when to tell them: once no change came for `quiet`,
// or `longest` after the first change not told yet while they keep coming, so that a burst of
// changes is told once, and a stream of them at least every `longest`.
class ChangeCoalescer {
  public:
    ChangeCoalescer(WatchClock::duration quiet, WatchClock::duration longest)
        : quiet_(quiet), longest_(longest) {}

    void add(const std::string& folder, WatchClock::time_point now);
    // When the folders gathered are due; none while there are none.
    std::optional<WatchClock::time_point> deadline() const;
    // The folders gathered, sorted, once they are due at `now` (they are then forgotten);
    // nothing before.
    std::vector<std::string> takeIfDue(WatchClock::time_point now);

  private:
    const WatchClock::duration quiet_;
    const WatchClock::duration longest_;
    std::set<std::string> folders_;
    WatchClock::time_point first_{};
    WatchClock::time_point last_{};
};

// How a FolderWatch watches and when it tells.
struct FolderWatchOptions {
    // The folders beneath each folder asked for are watched too, those made later included (a
    // symbolic link to a folder is followed, under the folder's real path; pseudo file systems
    // such as /proc are never entered).
    bool recursive = false;
    // A file written or touched counts as a change, beside entries made, removed and renamed.
    bool fileContents = false;
    // As ChangeCoalescer takes them.
    std::chrono::milliseconds quiet{1000};
    std::chrono::milliseconds longest{5000};
    // A folder that the system refuses to watch is told as changed this often (and watching it
    // tried again), with everything beneath it.
    std::chrono::milliseconds pollPeriod{30000};
    // The most folders watched at once. 0 takes half of what the system allows the user in all
    // (fs.inotify.max_user_watches), so that the desktop's other programs keep room for theirs.
    size_t watchBudget = 0;
    // Which entries matter (by name, and whether they are folders): a change to another is not
    // told. None: every entry.
    std::function<bool(std::string_view name, bool isFolder)> concerns;
    // The clock; none for the steady clock (tests move one by hand and call sync()).
    std::function<WatchClock::time_point()> now;
};

// What a FolderWatch covers.
struct WatchCoverage {
    size_t watched = 0; // folders watched
    // Folders the system refused to watch (with everything beneath them, when recursive): they
    // are told as changed every pollPeriod instead.
    std::vector<std::string> polled;
    bool operator==(const WatchCoverage&) const = default;
};

// Watches folders through the kernel's file monitoring (inotify, one watch per folder) and tells
// which of them changed, coalesced as ChangeCoalescer says, on a thread of its own. The kernel is
// asked directly, not through a desktop library's monitor, because the watch must know when a
// folder cannot be watched (the user's limit of watches reached, or the budget above): such a
// folder is polled instead, and coverage() says so.
class FolderWatch {
  public:
    // The folders that changed (full paths, sorted): an entry in them was made, removed,
    // renamed, or written when fileContents is set, or the folder itself went or moved (its
    // path then leads elsewhere, or nowhere); every folder asked for when the kernel dropped
    // events. Called on the watch's thread.
    using Changed = std::function<void(const std::vector<std::string>& folders)>;

    // Throws std::system_error when the thread or its wake-up cannot be made. A kernel that
    // gives no watch instance leaves every folder polled.
    FolderWatch(FolderWatchOptions options, Changed changed);
    // Stops the watch's thread; changed is not called once this returns.
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Watches these folders (full paths) from now on, and no others; those watched already keep
    // their watches. Walks the trees beneath them when recursive: call it from a thread that
    // may wait.
    void watch(const std::vector<std::string>& folders);
    WatchCoverage coverage() const;
    // Returns once the watch's thread has taken every change the kernel reported before the
    // call, looked at the clock and told what was due (tests).
    void sync();

  private:
    enum class Added { Watched, Already, Refused, Failed };
    Added addWatch(const std::string& folder);
    void addTree(const std::string& folder);
    void removeAtOrBeneath(const std::string& folder);
    bool covered(const std::string& folder) const;
    void takeEvents(WatchClock::time_point now);
    void pollRefused(WatchClock::time_point now);
    // Whether a folder is polled, or asked for and not there.
    bool anyUnwatched() const;
    std::optional<WatchClock::time_point> nextWake() const;
    WatchClock::time_point now() const;
    void run();

    const FolderWatchOptions options_;
    const Changed changed_;
    size_t budget_ = 0;
    int inotify_ = -1; // the kernel's watch instance, -1 when it refused one: all is polled
    int wake_ = -1;    // an eventfd that wakes the thread (sync, stop)

    mutable std::mutex mutex_;
    std::condition_variable synced_;
    std::vector<std::string> tops_;            // the folders asked for
    std::map<int, std::string> folderOfWatch_; // watch descriptor -> folder
    std::map<std::string, int> watchOfFolder_; // folder -> watch descriptor
    std::set<std::string> refused_;            // folders polled instead
    std::set<dev_t> pseudoFileSystems_;        // devices a recursive walk never enters
    ChangeCoalescer coalescer_;
    WatchClock::time_point nextPoll_{};
    uint64_t syncAsked_ = 0; // sync() calls made
    uint64_t syncDone_ = 0;  // sync() calls answered
    bool stopping_ = false;
    // Last, so that it is joined before what it uses goes.
    std::thread thread_;
};

} // namespace tolvane
