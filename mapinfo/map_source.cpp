#include "mapinfo/map_source.h"

#include "mapinfo/map_facts.h"
#include "mapinfo/member_names.h"
#include "platform/ascii_case.h"
#include "platform/filesystem.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tolvane {
namespace {

constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// Never waits on a FIFO or device that stands under a member's name.
constexpr int MemberFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};
using OpenDir = std::unique_ptr<DIR, DirCloser>;

// A listing of the folder open as folder, through a descriptor of its own (the caller's keeps
// its place); null when it cannot be read.
OpenDir listingOf(int folder) {
    const int own = openat(folder, ".", FolderFlags);
    if (own < 0) {
        return nullptr;
    }
    OpenDir dir(fdopendir(own));
    if (!dir) {
        ::close(own);
    }
    return dir;
}

// The name of the entry of folder that matches step with ASCII case ignored, the first in byte
// order when several do; empty when none does.
std::string matchingEntry(int folder, std::string_view step) {
    const OpenDir dir = listingOf(folder);
    std::string found;
    while (dir) {
        const dirent* entry = readdir(dir.get());
        if (entry == nullptr) {
            break;
        }
        const std::string_view name = entry->d_name;
        if (equalIgnoringAsciiCase(name, step) && (found.empty() || name < found)) {
            found = name;
        }
    }
    return found;
}

// Opens name in folder with flags (O_NOFOLLOW among them); -1 with errno set when it does not
// open, ELOOP for a symbolic link whatever the open said of it (ENOTDIR with O_DIRECTORY).
int openEntry(int folder, const char* name, int flags) {
    const int opened = openat(folder, name, flags);
    if (opened < 0 && errno != ENOENT) {
        const int why = errno;
        struct stat info {};
        errno = fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode)
                    ? ELOOP
                    : why;
    }
    return opened;
}

// Opens step in folder with flags, as named or else as the entry matching it with ASCII case
// ignored; -1 with errno set when neither opens (ELOOP for a symbolic link).
int openStep(int folder, const std::string& step, int flags) {
    const int opened = openEntry(folder, step.c_str(), flags);
    if (opened >= 0 || errno != ENOENT) {
        return opened;
    }
    const std::string other = matchingEntry(folder, step);
    if (other.empty() || other == step) {
        errno = ENOENT;
        return -1;
    }
    return openEntry(folder, other.c_str(), flags);
}

// The steps of a member name, split at '\' and '/'.
std::vector<std::string> stepsOf(std::string_view name) {
    std::vector<std::string> steps(1);
    for (const char c : name) {
        if (c == '\\' || c == '/') {
            steps.emplace_back();
        } else {
            steps.back() += c;
        }
    }
    return steps;
}

bool leadsOut(const std::string& step) {
    return step.empty() || step == "." || step == "..";
}

// Reads the regular file open as file, of info's size, whole into a block with spareZeros more
// zero bytes; state says how it fared.
std::optional<MemberBlock> readOpenMember(int file, const struct stat& info, size_t spareZeros,
                                          MemberState& state) {
    if (S_ISDIR(info.st_mode)) {
        state = MemberState::Absent;
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        state = MemberState::Refused;
        return std::nullopt;
    }
    if (info.st_size < 0 || static_cast<uint64_t>(info.st_size) > MaxMemberSize) {
        state = MemberState::Damaged;
        return std::nullopt;
    }
    const auto size = static_cast<size_t>(info.st_size);
    MemberBlock block;
    block.spareZeros = spareZeros;
    block.bytes.resize(size + spareZeros);
    size_t got = 0;
    block.readSucceeded =
        readAll(file, reinterpret_cast<char*>(block.bytes.data()), size, got) && got == size;
    block.count = static_cast<uint32_t>(got);
    state = block.whole() ? MemberState::Whole : MemberState::Damaged;
    return block;
}

// An entry of a folder being walked.
struct WalkEntry {
    std::string name;
    bool folder = false;
};

class MemberWalker {
  public:
    explicit MemberWalker(const std::function<void(const FolderMemberFile&)>& visit)
        : visit_(visit) {}

    tl::expected<FolderWalk, std::string> walk(int root) {
        struct stat info {};
        if (fstat(root, &info) == 0) {
            noteChange(info);
        }
        if (!walkFolder(root, "", 0)) {
            return tl::unexpected(std::move(failure_));
        }
        return seen_;
    }

  private:
    void noteChange(const struct stat& info) {
        const int64_t ns = int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec;
        seen_.latestChangeNs = std::max(seen_.latestChangeNs, ns);
    }

    bool fail(std::string why) {
        failure_ = std::move(why);
        return false;
    }

    bool walkFolder(int folder, const std::string& prefix, size_t depth) {
        if (depth > MaxFolderDepth) {
            return fail("its folders are nested deeper than " + std::to_string(MaxFolderDepth));
        }
        std::vector<WalkEntry> entries;
        {
            const OpenDir dir = listingOf(folder);
            if (!dir) {
                return fail("a folder of it cannot be read: " + prefix);
            }
            while (const dirent* entry = readdir(dir.get())) {
                const std::string_view name = entry->d_name;
                if (name == "." || name == "..") {
                    continue;
                }
                if (entries.size() + seen_.files >= MaxFolderMembers) {
                    return fail("it holds more than " + std::to_string(MaxFolderMembers) +
                                " files");
                }
                entries.push_back({std::string(name), entry->d_type == DT_DIR});
            }
        }
        std::sort(entries.begin(), entries.end(),
                  [](const WalkEntry& a, const WalkEntry& b) { return a.name < b.name; });
        for (const WalkEntry& entry : entries) {
            if (!visitEntry(folder, prefix, entry, depth)) {
                return false;
            }
        }
        return true;
    }

    bool visitEntry(int folder, const std::string& prefix, const WalkEntry& entry, size_t depth) {
        const std::string name = prefix + entry.name;
        const Descriptor opened(openat(folder, entry.name.c_str(), MemberFlags));
        struct stat info {};
        if (!opened.valid() || fstat(opened.get(), &info) != 0) {
            // A symbolic link (ELOOP), or an entry gone meanwhile: no member.
            ++seen_.skipped;
            return true;
        }
        noteChange(info);
        if (S_ISDIR(info.st_mode)) {
            return walkFolder(opened.get(), name + '\\', depth + 1);
        }
        if (!S_ISREG(info.st_mode)) {
            ++seen_.skipped;
            return true;
        }
        if (++seen_.files > MaxFolderMembers) {
            return fail("it holds more than " + std::to_string(MaxFolderMembers) + " files");
        }
        seen_.bytes += static_cast<uint64_t>(info.st_size);
        visit_({name, opened.get(), info});
        return true;
    }

    const std::function<void(const FolderMemberFile&)>& visit_;
    FolderWalk seen_;
    std::string failure_;
};

} // namespace

bool hasMapExtension(std::string_view name) {
    if (name.size() < 4) {
        return false;
    }
    const std::string_view extension = name.substr(name.size() - 4);
    return equalIgnoringAsciiCase(extension, ".w3m") || equalIgnoringAsciiCase(extension, ".w3x");
}

namespace {

// Whether the folder open as folder holds "war3map.w3i" (any case) as anything but a folder.
bool holdsInfoMember(int folder) {
    struct stat info {};
    if (fstatat(folder, InfoMember, &info, AT_SYMLINK_NOFOLLOW) != 0) {
        const std::string other = errno == ENOENT ? matchingEntry(folder, InfoMember) : "";
        if (other.empty() || fstatat(folder, other.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            return false;
        }
    }
    return !S_ISDIR(info.st_mode);
}

// The folder at path opened when it is a folder map; -1 otherwise.
int openFolderMap(const char* path) {
    std::string_view name = path;
    while (name.size() > 1 && name.ends_with('/')) {
        name.remove_suffix(1);
    }
    if (!hasMapExtension(name)) {
        return -1;
    }
    const int folder = ::open(path, O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (folder >= 0 && !holdsInfoMember(folder)) {
        ::close(folder);
        return -1;
    }
    return folder;
}

} // namespace

bool isFolderMap(const std::string& path) {
    const int folder = openFolderMap(path.c_str());
    if (folder < 0) {
        return false;
    }
    ::close(folder);
    return true;
}

MapSource::MapSource(const char* path) {
    if (path == nullptr) {
        return;
    }
    folder_ = openFolderMap(path);
    if (folder_ < 0) {
        archive_ = OpenedArchive(path);
    }
}

MapSource::~MapSource() {
    if (folder_ >= 0) {
        ::close(folder_);
    }
}

MapSource::MapSource(MapSource&& other) noexcept
    : archive_(std::move(other.archive_)), folder_(std::exchange(other.folder_, -1)) {}

MapSource& MapSource::operator=(MapSource&& other) noexcept {
    if (this != &other) {
        if (folder_ >= 0) {
            ::close(folder_);
        }
        archive_ = std::move(other.archive_);
        folder_ = std::exchange(other.folder_, -1);
    }
    return *this;
}

int openFolderMember(const MapSource& source, const char* name, MemberState* state) {
    MemberState ignored = MemberState::Absent;
    MemberState& fared = state != nullptr ? *state : ignored;
    fared = MemberState::Absent;
    if (source.folder() < 0 || name == nullptr) {
        return -1;
    }
    const std::vector<std::string> steps = stepsOf(name);
    if (std::any_of(steps.begin(), steps.end(), leadsOut)) {
        fared = MemberState::Refused;
        return -1;
    }
    int folder = source.folder();
    std::optional<Descriptor> inner;
    for (size_t i = 0; i + 1 < steps.size(); ++i) {
        const int next = openStep(folder, steps[i], FolderFlags);
        if (next < 0) {
            fared = errno == ELOOP ? MemberState::Refused : MemberState::Absent;
            return -1;
        }
        inner.emplace(next);
        folder = next;
    }
    const int file = openStep(folder, steps.back(), MemberFlags);
    if (file < 0) {
        fared = errno == ELOOP ? MemberState::Refused : MemberState::Absent;
    }
    return file;
}

std::optional<MemberBlock> readMember(const MapSource& source, const char* name, size_t spareZeros,
                                      MemberState* state) {
    if (Archive* archive = source.archive()) {
        return readMember(*archive, name, spareZeros, state);
    }
    MemberState ignored = MemberState::Absent;
    MemberState& fared = state != nullptr ? *state : ignored;
    const Descriptor file(openFolderMember(source, name, &fared));
    if (!file.valid()) {
        return std::nullopt;
    }
    struct stat info {};
    if (fstat(file.get(), &info) != 0) {
        fared = MemberState::Damaged;
        return std::nullopt;
    }
    return readOpenMember(file.get(), info, spareZeros, fared);
}

std::optional<uint32_t> readHeaderMaxPlayers(const MapSource& source) {
    if (Archive* archive = source.archive()) {
        return readMaxPlayers(*archive);
    }
    return std::nullopt;
}

tl::expected<FolderWalk, std::string>
walkFolderMembers(const MapSource& source,
                  const std::function<void(const FolderMemberFile&)>& visit) {
    if (source.folder() < 0) {
        return tl::unexpected(std::string("not a folder map"));
    }
    return MemberWalker(visit).walk(source.folder());
}

} // namespace tolvane
