#include "catalogue/indexer.h"

#include "catalogue/catalogue_facts.h"
#include "catalogue/content_hash.h"
#include "catalogue/folder_map_identity.h"
#include "catalogue/map_comments.h"
#include "mapinfo/map_source.h"
#include "platform/ascii_case.h"
#include "platform/filesystem.h"
#include "platform/i18n.h"
#include "platform/path_steps.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <sched.h>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tolvane {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Candidate {
    std::string path;
    Catalogue::FileStamp stamp;
    bool hashWhole = true;  // its content must be compared: read whole for its hash
    bool folderMap = false; // a folder map (isFolderMap): always identified by folderMapHash
};

// The file systems that hold no files of their own but views of the running system (its
// processes, devices and kernel state), by their type's name in the mount table. Their folders
// hold links to the whole tree under other names (/proc/<pid>/root, /proc/<pid>/cwd) and files
// that are no maps: a walk never enters them.
constexpr std::array<std::string_view, 19> PseudoFileSystemTypes = {
    "binfmt_misc", "bpf",        "cgroup",     "cgroup2",   "configfs", "debugfs", "devpts",
    "devtmpfs",    "efivarfs",   "fusectl",    "hugetlbfs", "mqueue",   "nsfs",    "proc",
    "pstore",      "rpc_pipefs", "securityfs", "selinuxfs", "sysfs"};

// The devices of the pseudo file systems mounted, read from the mount table
// (/proc/self/mountinfo: "id parent major:minor root mountpoint options [tags] - type ...");
// none when it cannot be read.
std::set<dev_t> pseudoFileSystemDevices() {
    std::set<dev_t> devices;
    std::ifstream table("/proc/self/mountinfo");
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::string id, parent, device, field;
        fields >> id >> parent >> device;
        while (fields >> field && field != "-") {
        }
        std::string type;
        unsigned major = 0, minor = 0;
        if (fields >> type && std::sscanf(device.c_str(), "%u:%u", &major, &minor) == 2 &&
            std::find(PseudoFileSystemTypes.begin(), PseudoFileSystemTypes.end(), type) !=
                PseudoFileSystemTypes.end()) {
            devices.insert(makedev(major, minor));
        }
    }
    return devices;
}

// The map files under the collection's folders, found without opening any of them.
struct Walk {
    std::vector<Candidate> files;
    std::vector<std::string> unreadableFolders;
    std::set<std::pair<dev_t, ino_t>> visitedFolders;
    // The folders walked from the top: reached from another one (nested, or through a link),
    // they are left to their own walk, so that each map is found by one path.
    std::set<std::pair<dev_t, ino_t>> tops;
    std::set<dev_t> pseudoFileSystems = pseudoFileSystemDevices();
    // The real paths of the folders reached through a symbolic link, walked under those paths.
    std::vector<std::string> linkedFolders;
};

int64_t mtimeOf(const struct stat& info) {
    return int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec;
}

// Adds the folder at path to walk.files when it is a folder map, its stamp taken from its
// files (one that cannot be walked is read, and found unreadable, at every run).
bool addFolderMap(const std::string& path, Walk& walk) {
    if (!hasMapExtension(lastPathStep(path)) || !isFolderMap(path)) {
        return false;
    }
    walk.files.push_back(
        {path, folderMapStamp(path).value_or(Catalogue::FileStamp{0, 0, false, {}}), true, true});
    return true;
}

// Lists one folder: map files and folder maps into walk.files, subfolders into folders (one reached
// through a symbolic link by its real path). A folder already visited (through a symbolic link),
// one walked from the top of its own (unless it is the top of this walk), or one of a pseudo file
// system, is skipped.
void listFolder(const std::string& folder, bool top, Walk& walk,
                std::vector<std::string>& folders) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        walk.unreadableFolders.push_back(folder);
        return;
    }
    struct stat folderInfo {};
    if (fstat(dirfd(dir), &folderInfo) != 0 ||
        walk.pseudoFileSystems.count(folderInfo.st_dev) != 0 ||
        (!top && walk.tops.count({folderInfo.st_dev, folderInfo.st_ino}) != 0) ||
        !walk.visitedFolders.emplace(folderInfo.st_dev, folderInfo.st_ino).second) {
        closedir(dir);
        return;
    }
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        const bool isFolder = entry->d_type == DT_DIR;
        const bool mayBeFolder = isFolder || entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN;
        if (!mayBeFolder && (entry->d_type != DT_REG || !isMapFileName(name))) {
            continue;
        }
        std::string path = pathInFolder(folder, name);
        // A folder map is one map, its files no maps of their own.
        if (isFolder && addFolderMap(path, walk)) {
            continue;
        }
        if (isFolder) {
            folders.push_back(std::move(path));
            continue;
        }
        // Looked up from the open folder: no walk of the path's steps again for every file.
        struct stat info {};
        if (fstatat(dirfd(dir), entry->d_name, &info, 0) != 0) {
            continue;
        }
        if (S_ISDIR(info.st_mode) && addFolderMap(path, walk)) {
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            // Walked under its real path, so that a map has one path whichever way it is reached.
            if (const std::unique_ptr<char, decltype(&std::free)> real(
                    realpath(path.c_str(), nullptr), &std::free);
                real != nullptr) {
                walk.linkedFolders.emplace_back(real.get());
                folders.emplace_back(real.get());
            }
        } else if (S_ISREG(info.st_mode) && isMapFileName(name)) {
            walk.files.push_back({std::move(path), {info.st_size, mtimeOf(info), true, {}}, true});
        }
    }
    closedir(dir);
}

// Walks the tree under root until it is done or a stop is requested.
void walkTree(const std::string& root, const IndexOptions& options, Walk& walk) {
    std::vector<std::string> pending{root};
    while (!pending.empty() && !options.stop.stop_requested()) {
        const std::string folder = std::move(pending.back());
        pending.pop_back();
        if (options.beforeList) {
            options.beforeList(folder);
        }
        std::vector<std::string> subfolders;
        listFolder(folder, folder == root, walk, subfolders);
        // Reversed so that folders are visited in the order they were listed.
        pending.insert(pending.end(), std::make_move_iterator(subfolders.rbegin()),
                       std::make_move_iterator(subfolders.rend()));
    }
}

// The processors this process may run on (those its affinity allows, as taskset sets it: all of
// the machine's need not be), at least one.
unsigned usableProcessors() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&allowed)));
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

// Reads one map file: its facts, and its content hash when the candidate says so, else its
// partial identity, which reads nothing more.
MapRecord readRecord(const Candidate& candidate, const MapComments& comments) {
    MapRecord record;
    record.path = candidate.path;
    record.size = candidate.stamp.size;
    record.mtimeNs = candidate.stamp.mtimeNs;
    const std::optional<std::string> hash =
        candidate.folderMap ? folderMapHash(candidate.path)
        : candidate.hashWhole
            ? contentHash(candidate.path)
            : readablePartialIdentity(candidate.path, record.size, record.mtimeNs);
    record.hash = hash.value_or("");
    record.facts = readCatalogueFacts(candidate.path);
    if (!hash) {
        record.facts.problems.emplace_back(UnreadableFileProblem);
    }
    record.comment = comments.of(candidate.path);
    return record;
}

// Maps read by the reader threads, waiting for the writer. The writer takes a batch's worth at
// once, or what has waited for MaxWait, or what is left at the end: each commit costs the
// full-text index a segment and the log a write, so maps are not committed one by one when the
// writer keeps up with the readers. The writer is woken only when the queue turns from empty to
// not empty and when it holds a batch, so that neither side pays for a wake-up on every map.
class ReadQueue {
  public:
    static constexpr std::chrono::milliseconds MaxWait{100};

    explicit ReadQueue(size_t batchSize) : batchSize_(std::max<size_t>(1, batchSize)) {}

    void push(MapRecord record) {
        bool wake = false;
        {
            const std::lock_guard lock(mutex_);
            if (records_.empty()) {
                firstWaiting_ = Clock::now();
            }
            records_.push_back(std::move(record));
            wake = records_.size() == 1 || records_.size() == batchSize_;
        }
        if (wake) {
            ready_.notify_one();
        }
    }
    void readerDone() {
        {
            const std::lock_guard lock(mutex_);
            ++readersDone_;
        }
        ready_.notify_one();
    }
    // The maps waiting once a batch is there, the first has waited MaxWait, or every reader is
    // done; at least one, none once every reader is done and the queue is empty.
    std::vector<MapRecord> popAll(unsigned readers) {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return !records_.empty() || readersDone_ == readers; });
        ready_.wait_until(lock, firstWaiting_ + MaxWait,
                          [&] { return records_.size() >= batchSize_ || readersDone_ == readers; });
        return std::exchange(records_, {});
    }

  private:
    const size_t batchSize_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<MapRecord> records_;
    Clock::time_point firstWaiting_{};
    unsigned readersDone_ = 0;
};

// Hands the progress on at most ten times a second, and always the last.
class ProgressThrottle {
  public:
    explicit ProgressThrottle(const IndexOptions& options) : progress_(options.progress) {}

    void report(size_t done, size_t total) {
        const Clock::time_point now = Clock::now();
        if (!progress_ || (done != total && now - lastReported_ < MinInterval)) {
            return;
        }
        lastReported_ = now;
        progress_({done, total, std::chrono::duration<double>(now - start_).count()});
    }

  private:
    static constexpr std::chrono::milliseconds MinInterval{100};
    const std::function<void(const IndexProgress&)>& progress_;
    const Clock::time_point start_ = Clock::now();
    Clock::time_point lastReported_{};
};

void removeVanished(Catalogue& catalogue, const std::vector<std::string>& vanished) {
    Transaction transaction = catalogue.batch();
    for (const std::string& path : vanished) {
        catalogue.removeMap(path);
    }
    if (!vanished.empty()) {
        catalogue.forgetUnusedThumbnails();
    }
    transaction.commit();
}

void updateComments(Catalogue& catalogue,
                    const std::vector<std::pair<std::string, std::string>>& comments) {
    Transaction transaction = catalogue.batch();
    for (const auto& pathAndComment : comments) {
        catalogue.setComment(pathAndComment.first, pathAndComment.second);
    }
    transaction.commit();
}

// Reads the candidates on several threads and writes them here in batches.
void readAndWrite(Catalogue& catalogue, const std::vector<Candidate>& todo,
                  const MapComments& comments, const IndexOptions& options, IndexReport& report) {
    const unsigned readers = static_cast<unsigned>(
        std::min<size_t>(todo.size(), options.threads != 0 ? options.threads : usableProcessors()));
    if (readers == 0) {
        return;
    }
    std::atomic<size_t> next{0};
    ReadQueue queue(options.batchSize);
    // The readers stop when the run is asked to stop, and when this thread leaves early (a
    // write failed): the threads' destructors ask them to stop before joining them.
    std::vector<std::jthread> threads;
    for (unsigned t = 0; t < readers; ++t) {
        threads.emplace_back([&](std::stop_token ownStop) {
            for (size_t i = next++;
                 i < todo.size() && !ownStop.stop_requested() && !options.stop.stop_requested();
                 i = next++) {
                if (options.beforeRead) {
                    options.beforeRead(todo[i].path);
                }
                queue.push(readRecord(todo[i], comments));
            }
            queue.readerDone();
        });
    }
    ProgressThrottle progress(options);
    // Each transaction holds only maps already read: the writer never waits for a reader, or
    // for the disk, while it holds the write lock.
    for (std::vector<MapRecord> records = queue.popAll(readers); !records.empty();
         records = queue.popAll(readers)) {
        for (size_t first = 0; first < records.size(); first += options.batchSize) {
            const size_t end = std::min(records.size(), first + options.batchSize);
            Transaction batch = catalogue.batch();
            std::set<int64_t> sizes;
            for (size_t i = first; i < end; ++i) {
                catalogue.putMap(records[i]);
                sizes.insert(records[i].size);
            }
            batch.commit();
            // A map of these sizes catalogued before (or by another run meanwhile) may be a copy.
            for (const int64_t size : sizes) {
                catalogue.completeIdentities(size);
            }
            report.read += end - first;
            progress.report(report.read, todo.size());
        }
    }
}

} // namespace

std::set<dev_t> pseudoFileSystems() {
    return pseudoFileSystemDevices();
}

bool isMapFileName(std::string_view name) {
    if (name.size() < 4) {
        return false;
    }
    const std::string_view extension = name.substr(name.size() - 4);
    return equalIgnoringAsciiCase(extension, ".w3m") || equalIgnoringAsciiCase(extension, ".w3x");
}

std::string catalogueFolderPath(const std::string& folder) {
    std::error_code error;
    fs::path path = fs::weakly_canonical(fs::absolute(folder, error), error);
    std::string text = (error ? fs::absolute(folder).lexically_normal() : path).string();
    while (text.size() > 1 && text.ends_with('/')) {
        text.pop_back();
    }
    return text;
}

std::string catalogueFilePath(const std::string& file) {
    const fs::path given(file);
    const std::string folder =
        catalogueFolderPath(given.has_parent_path() ? given.parent_path().string() : ".");
    return pathInFolder(folder, given.filename().c_str());
}

std::optional<MapRecord> readMapFile(const std::string& path, const std::string& settingsPath) {
    struct stat info {};
    const bool folderMap = isFolderMap(path);
    if (!folderMap && (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))) {
        return std::nullopt;
    }
    const Catalogue::FileStamp stamp =
        folderMap ? folderMapStamp(path).value_or(Catalogue::FileStamp{0, 0, false, {}})
                  : Catalogue::FileStamp{info.st_size, mtimeOf(info), true, {}};
    MapRecord record = readRecord({path, stamp, true, folderMap}, MapComments(settingsPath));
    if (!record.facts.opened) {
        return std::nullopt;
    }
    return record;
}

void catalogueMapFile(Catalogue& catalogue, const MapRecord& record) {
    const std::optional<CatalogueRow> known = catalogue.mapAt(record.path);
    if (known && known->size == record.size && known->mtimeNs == record.mtimeNs &&
        !known->hash.empty() && known->hash == record.hash) {
        return;
    }
    catalogue.putMap(record);
    catalogue.completeIdentities(record.size);
}

IndexReport indexFolder(Catalogue& catalogue, const std::string& root,
                        const IndexOptions& options) {
    const std::string folder = catalogueFolderPath(root);
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        throw CatalogueError(translateFormat("« %1$s » n'est pas un dossier lisible", root));
    }
    IndexReport report = indexFolders(catalogue, {folder}, options);
    if (!report.unreachable.empty()) {
        throw CatalogueError(translateFormat("impossible de lire le dossier « %1$s »", root));
    }
    return report;
}

IndexReport indexFolders(Catalogue& catalogue, const std::vector<std::string>& folders,
                         const IndexOptions& options) {
    IndexReport report;
    const MapComments comments(options.settingsPath);
    Walk walk;
    std::vector<std::string> tops;
    for (const std::string& folder : folders) {
        struct stat info {};
        if (stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            walk.tops.emplace(info.st_dev, info.st_ino);
            tops.push_back(folder);
        } else {
            // Its maps stay until it can be read again (a drive not mounted, say).
            report.unreachable.push_back(folder);
            walk.unreadableFolders.push_back(folder);
        }
    }
    // The walk waits on the file system, the catalogue's stamps on the processor: both at once.
    std::vector<std::string> unreachableTops;
    std::future<void> walked = std::async(std::launch::async, [&] {
        for (const std::string& folder : tops) {
            const size_t unreadableBefore = walk.unreadableFolders.size();
            walkTree(folder, options, walk);
            if (walk.unreadableFolders.size() > unreadableBefore &&
                walk.unreadableFolders[unreadableBefore] == folder) {
                unreachableTops.push_back(folder);
            }
        }
    });
    std::unordered_map<std::string, Catalogue::FileStamp> known;
    for (const std::string& folder : folders) {
        if (known.empty()) {
            known = catalogue.filesUnder(folder);
        } else {
            known.merge(catalogue.filesUnder(folder));
        }
    }
    walked.get();
    // A walk cut short finds only some of the files: the others are not gone.
    if (options.stop.stop_requested()) {
        report.cancelled = true;
        return report;
    }
    report.unreachable.insert(report.unreachable.end(), unreachableTops.begin(),
                              unreachableTops.end());
    // Maps under a folder that a link leads to, outside the run's folders, are catalogued under
    // that folder: those no longer there go as the others do.
    std::set<std::string> outside;
    for (const std::string& linked : walk.linkedFolders) {
        const auto holds = [&](const std::string& folder) {
            return linked == folder || isBeneathFolder(linked, folder);
        };
        if (std::none_of(folders.begin(), folders.end(), holds) &&
            std::none_of(outside.begin(), outside.end(), holds)) {
            outside.insert(linked);
        }
    }
    for (const std::string& folder : outside) {
        known.merge(catalogue.filesUnder(folder));
    }
    std::vector<Candidate> todo;
    // Unchanged files whose comment in the settings file is no longer the catalogued one.
    std::vector<std::pair<std::string, std::string>> recommented;
    std::unordered_map<int64_t, size_t> filesOfSize;
    for (const Candidate& file : walk.files) {
        ++filesOfSize[file.stamp.size];
    }
    for (Candidate& file : walk.files) {
        const auto found = known.find(file.path);
        // A file that could not be read is tried again, whatever its size and time.
        if (found != known.end() && found->second.size == file.stamp.size &&
            found->second.mtimeNs == file.stamp.mtimeNs && found->second.identified) {
            ++report.unchanged;
            if (std::string comment = comments.of(file.path); comment != found->second.comment) {
                recommented.emplace_back(file.path, std::move(comment));
            }
        } else {
            // Decided before anything is removed: a catalogued map of its size that is gone may
            // have come back as this file.
            file.hashWhole = filesOfSize[file.stamp.size] > 1 ||
                             catalogue.mustHashWhole(file.stamp.size, file.path);
            todo.push_back(std::move(file));
        }
        if (found != known.end()) {
            known.erase(found);
        }
    }
    std::vector<std::string> vanished;
    for (const auto& entry : known) {
        const std::string& path = entry.first;
        const bool underUnreadable = std::any_of(
            walk.unreadableFolders.begin(), walk.unreadableFolders.end(),
            [&](const std::string& unreadable) { return isBeneathFolder(path, unreadable); });
        if (!underUnreadable) {
            vanished.push_back(path);
        }
    }
    removeVanished(catalogue, vanished);
    report.removed = vanished.size();
    updateComments(catalogue, recommented);
    readAndWrite(catalogue, todo, comments, options, report);
    report.cancelled = options.stop.stop_requested();
    // Every map of the run's folders with a problem, read now or in an earlier run.
    std::vector<std::string> counted = folders;
    counted.insert(counted.end(), outside.begin(), outside.end());
    report.withProblems = catalogue.mapsWithProblemsUnder(counted);
    return report;
}

IndexReport indexCollection(Catalogue& catalogue, const IndexOptions& options) {
    return indexFolders(catalogue, catalogue.roots(), options);
}

} // namespace tolvane
