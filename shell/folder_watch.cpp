#include "shell/folder_watch.h"

#include "catalogue/indexer.h"
#include "platform/filesystem.h"
#include "platform/path_steps.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tolvane {
namespace {

// What a watch reports: entries made, removed and renamed, the folder itself going or moving.
constexpr uint32_t EntryEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                 IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;
// And, with fileContents, a file written and closed, or its times or modes changed.
constexpr uint32_t ContentEvents = IN_CLOSE_WRITE | IN_ATTRIB;

// The watches the system allows the user in all, counting every program's: the smaller of the
// user namespace's limit and the system's; a usual default when neither can be read.
size_t systemWatchLimit() {
    constexpr size_t UsualLimit = 8192;
    size_t limit = 0;
    for (const char* file :
         {"/proc/sys/user/max_inotify_watches", "/proc/sys/fs/inotify/max_user_watches"}) {
        std::ifstream in(file);
        if (size_t value = 0; in >> value && value > 0) {
            limit = limit == 0 ? value : std::min(limit, value);
        }
    }
    return limit == 0 ? UsualLimit : limit;
}

// The real path of a symbolic link that leads to a folder; empty for anything else.
std::string linkedFolder(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode) ||
        stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return {};
    }
    const std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr),
                                                           &std::free);
    return real != nullptr ? std::string(real.get()) : std::string();
}

// The subfolders of folder (full paths; one reached through a symbolic link by its real path),
// none of a pseudo file system.
std::vector<std::string> subfoldersOf(const std::string& folder, const std::set<dev_t>& pseudo) {
    std::vector<std::string> subfolders;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return subfolders;
    }
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        std::string path = pathInFolder(folder, name);
        struct stat info {};
        if (entry->d_type == DT_DIR) {
            if (fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                pseudo.count(info.st_dev) == 0) {
                subfolders.push_back(std::move(path));
            }
        } else if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            if (fstatat(dirfd(dir), entry->d_name, &info, 0) != 0 || !S_ISDIR(info.st_mode) ||
                pseudo.count(info.st_dev) != 0) {
                continue;
            }
            if (std::string real = linkedFolder(path); !real.empty()) {
                subfolders.push_back(std::move(real));
            } else {
                subfolders.push_back(std::move(path));
            }
        }
    }
    closedir(dir);
    return subfolders;
}

} // namespace

void ChangeCoalescer::add(const std::string& folder, WatchClock::time_point now) {
    if (folders_.empty()) {
        first_ = now;
    }
    folders_.insert(folder);
    last_ = now;
}

std::optional<WatchClock::time_point> ChangeCoalescer::deadline() const {
    if (folders_.empty()) {
        return std::nullopt;
    }
    return std::min(last_ + quiet_, first_ + longest_);
}

std::vector<std::string> ChangeCoalescer::takeIfDue(WatchClock::time_point now) {
    if (folders_.empty() || now < *deadline()) {
        return {};
    }
    std::vector<std::string> due(folders_.begin(), folders_.end());
    folders_.clear();
    return due;
}

FolderWatch::FolderWatch(FolderWatchOptions options, Changed changed)
    : options_(std::move(options)), changed_(std::move(changed)),
      budget_(options_.watchBudget != 0 ? options_.watchBudget
                                        : std::max<size_t>(systemWatchLimit() / 2, 1)),
      inotify_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
      wake_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)), coalescer_(options_.quiet, options_.longest) {
    if (wake_ < 0) {
        const int error = errno;
        if (inotify_ >= 0) {
            close(inotify_);
        }
        throw std::system_error(error, std::generic_category());
    }
    try {
        thread_ = std::thread([this] { run(); });
    } catch (...) {
        if (inotify_ >= 0) {
            close(inotify_);
        }
        close(wake_);
        throw;
    }
}

FolderWatch::~FolderWatch() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    const uint64_t one = 1;
    (void)!write(wake_, &one, sizeof one);
    synced_.notify_all();
    thread_.join();
    if (inotify_ >= 0) {
        close(inotify_);
    }
    close(wake_);
}

WatchClock::time_point FolderWatch::now() const {
    return options_.now ? options_.now() : WatchClock::now();
}

FolderWatch::Added FolderWatch::addWatch(const std::string& folder) {
    if (inotify_ < 0 || folderOfWatch_.size() >= budget_) {
        return Added::Refused;
    }
    const int watch = inotify_add_watch(inotify_, folder.c_str(),
                                        EntryEvents | (options_.fileContents ? ContentEvents : 0));
    if (watch < 0) {
        // The user's limit of watches (ENOSPC) or the kernel's memory: polled instead. A folder
        // that cannot be read or is gone has nothing to watch.
        return errno == ENOSPC || errno == ENOMEM ? Added::Refused : Added::Failed;
    }
    // The same folder reached by another path (a link): watched once, under its first path.
    if (!folderOfWatch_.emplace(watch, folder).second) {
        return Added::Already;
    }
    watchOfFolder_[folder] = watch;
    return Added::Watched;
}

void FolderWatch::addTree(const std::string& folder) {
    std::vector<std::string> pending{folder};
    while (!pending.empty()) {
        const std::string next = std::move(pending.back());
        pending.pop_back();
        if (struct stat info{};
            stat(next.c_str(), &info) != 0 || pseudoFileSystems_.count(info.st_dev) != 0) {
            continue;
        }
        const Added added = addWatch(next);
        if (added == Added::Refused) {
            refused_.insert(next);
        } else if (added == Added::Watched && options_.recursive) {
            std::vector<std::string> subfolders = subfoldersOf(next, pseudoFileSystems_);
            pending.insert(pending.end(), std::make_move_iterator(subfolders.begin()),
                           std::make_move_iterator(subfolders.end()));
        }
    }
}

void FolderWatch::removeAtOrBeneath(const std::string& folder) {
    const auto atOrBeneath = [&](const std::string& path) {
        return path == folder || isBeneathFolder(path, folder);
    };
    for (auto it = watchOfFolder_.begin(); it != watchOfFolder_.end();) {
        if (atOrBeneath(it->first)) {
            inotify_rm_watch(inotify_, it->second);
            folderOfWatch_.erase(it->second);
            it = watchOfFolder_.erase(it);
        } else {
            ++it;
        }
    }
    std::erase_if(refused_, atOrBeneath);
}

bool FolderWatch::covered(const std::string& folder) const {
    return std::any_of(tops_.begin(), tops_.end(), [&](const std::string& top) {
        return folder == top || (options_.recursive && isBeneathFolder(folder, top));
    });
}

void FolderWatch::watch(const std::vector<std::string>& folders) {
    {
        const std::lock_guard lock(mutex_);
        tops_ = folders;
        std::sort(tops_.begin(), tops_.end());
        tops_.erase(std::unique(tops_.begin(), tops_.end()), tops_.end());
        pseudoFileSystems_ = options_.recursive ? pseudoFileSystems() : std::set<dev_t>{};
        for (auto it = watchOfFolder_.begin(); it != watchOfFolder_.end();) {
            if (covered(it->first)) {
                ++it;
                continue;
            }
            inotify_rm_watch(inotify_, it->second);
            folderOfWatch_.erase(it->second);
            it = watchOfFolder_.erase(it);
        }
        std::erase_if(refused_, [&](const std::string& path) { return !covered(path); });
        for (const std::string& top : tops_) {
            if (watchOfFolder_.count(top) == 0 && refused_.count(top) == 0) {
                addTree(top);
            }
        }
        nextPoll_ = now() + options_.pollPeriod;
    }
    const uint64_t one = 1;
    (void)!write(wake_, &one, sizeof one);
}

WatchCoverage FolderWatch::coverage() const {
    const std::lock_guard lock(mutex_);
    return WatchCoverage{watchOfFolder_.size(),
                         std::vector<std::string>(refused_.begin(), refused_.end())};
}

void FolderWatch::sync() {
    std::unique_lock lock(mutex_);
    const uint64_t ticket = ++syncAsked_;
    const uint64_t one = 1;
    (void)!write(wake_, &one, sizeof one);
    synced_.wait(lock, [&] { return syncDone_ >= ticket || stopping_; });
}

void FolderWatch::takeEvents(WatchClock::time_point now) {
    if (inotify_ < 0) {
        return;
    }
    // Aligned as the kernel writes the records: one header, then its name, padded.
    alignas(inotify_event) std::array<char, 64 * 1024> buffer{};
    for (;;) {
        const ssize_t length = read(inotify_, buffer.data(), buffer.size());
        if (length <= 0) {
            return; // EAGAIN: every event taken
        }
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if ((event->mask & IN_Q_OVERFLOW) != 0) {
                // Events were dropped: anything may have changed.
                for (const std::string& top : tops_) {
                    coalescer_.add(top, now);
                }
                continue;
            }
            const auto found = folderOfWatch_.find(event->wd);
            if (found == folderOfWatch_.end()) {
                continue; // a watch removed before its last events were taken
            }
            const std::string folder = found->second;
            const bool top = std::binary_search(tops_.begin(), tops_.end(), folder);
            if ((event->mask & IN_IGNORED) != 0) {
                folderOfWatch_.erase(found);
                if (const auto path = watchOfFolder_.find(folder);
                    path != watchOfFolder_.end() && path->second == event->wd) {
                    watchOfFolder_.erase(path);
                }
                if (top) {
                    coalescer_.add(folder, now);
                }
                continue;
            }
            if ((event->mask & (IN_DELETE_SELF | IN_MOVE_SELF)) != 0) {
                // Beneath a watched folder, the folder above tells it as one of its entries.
                if (top) {
                    coalescer_.add(folder, now);
                    if ((event->mask & IN_MOVE_SELF) != 0) {
                        removeAtOrBeneath(folder); // its watches follow it elsewhere
                    }
                }
                continue;
            }
            if (event->len == 0) {
                continue;
            }
            const std::string name(event->name);
            const bool isFolder = (event->mask & IN_ISDIR) != 0;
            if (options_.recursive && (event->mask & (IN_CREATE | IN_MOVED_TO)) != 0) {
                if (isFolder) {
                    addTree(pathInFolder(folder, name));
                } else if (std::string real = linkedFolder(pathInFolder(folder, name));
                           !real.empty()) {
                    addTree(real);
                }
            } else if (options_.recursive && isFolder &&
                       (event->mask & (IN_DELETE | IN_MOVED_FROM)) != 0) {
                removeAtOrBeneath(pathInFolder(folder, name));
            }
            if (!options_.concerns || options_.concerns(name, isFolder)) {
                coalescer_.add(folder, now);
            }
        }
    }
}

void FolderWatch::pollRefused(WatchClock::time_point now) {
    // The refused folders are looked at (told as changed), and watching them tried again; so is
    // a folder asked for that was not there.
    std::vector<std::string> retried(refused_.begin(), refused_.end());
    for (const std::string& top : tops_) {
        if (watchOfFolder_.count(top) == 0 && refused_.count(top) == 0) {
            retried.push_back(top);
        }
    }
    for (const std::string& folder : retried) {
        const bool wasRefused = refused_.erase(folder) != 0;
        addTree(folder);
        if (wasRefused || watchOfFolder_.count(folder) != 0) {
            coalescer_.add(folder, now);
        }
    }
    nextPoll_ = now + options_.pollPeriod;
}

bool FolderWatch::anyUnwatched() const {
    return !refused_.empty() ||
           std::any_of(tops_.begin(), tops_.end(),
                       [&](const std::string& top) { return watchOfFolder_.count(top) == 0; });
}

std::optional<WatchClock::time_point> FolderWatch::nextWake() const {
    std::optional<WatchClock::time_point> wake = coalescer_.deadline();
    if (anyUnwatched() && (!wake || nextPoll_ < *wake)) {
        wake = nextPoll_;
    }
    return wake;
}

void FolderWatch::run() {
    for (;;) {
        int timeout = -1;
        {
            const std::lock_guard lock(mutex_);
            if (stopping_) {
                return;
            }
            if (const std::optional<WatchClock::time_point> wake = nextWake()) {
                const auto wait =
                    std::chrono::ceil<std::chrono::milliseconds>(*wake - now()).count();
                timeout = static_cast<int>(std::clamp<decltype(wait)>(wait, 0, 60'000));
            }
        }
        std::array<pollfd, 2> fds{pollfd{wake_, POLLIN, 0}, pollfd{inotify_, POLLIN, 0}};
        poll(fds.data(), inotify_ >= 0 ? 2 : 1, timeout);
        uint64_t wakes = 0;
        (void)!read(wake_, &wakes, sizeof wakes);

        std::vector<std::string> due;
        uint64_t answered = 0;
        {
            const std::lock_guard lock(mutex_);
            if (stopping_) {
                return;
            }
            answered = syncAsked_;
            const WatchClock::time_point at = now();
            takeEvents(at);
            if (anyUnwatched() && at >= nextPoll_) {
                pollRefused(at);
            }
            due = coalescer_.takeIfDue(at);
        }
        if (!due.empty() && changed_) {
            changed_(due);
        }
        {
            const std::lock_guard lock(mutex_);
            syncDone_ = answered;
        }
        synced_.notify_all();
    }
}

} // namespace tolvane
