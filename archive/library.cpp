#include "archive/library.h"

#include "archive/crypt.h"
#include "platform/lasterror.h"
#include "platform/process_paths.h"

#include <cstring>
#include <optional>

namespace tolvane {

namespace {

constexpr size_t MaxPathLength = 260;

thread_local CutFailure lastCut = CutFailure::None;

std::string directoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Closes the list's entries from the last one on; an entry that close leaves in the list is
// dropped without closing, so that the loop always ends. Each close takes the lock itself.
template <typename T> void closeAll(HandleList<T>& list, bool (*close)(T*)) {
    std::mutex& lock = libraryState().lock;
    for (;;) {
        T* last = nullptr;
        size_t before = 0;
        {
            const std::lock_guard<std::mutex> hold(lock);
            if (list.empty()) {
                return;
            }
            before = list.size();
            last = list.back();
        }
        close(last);
        const std::lock_guard<std::mutex> hold(lock);
        if (list.size() == before && list.back() == last) {
            list.removeAt(before - 1);
        }
    }
}

// The directory that setBaseDirectory would make the base, or none (error 87 for a missing or
// empty path).
std::optional<std::string> usableBaseDirectory(const char* path) {
    if (path == nullptr || *path == '\0') {
        setLastError(ErrorInvalidParameter);
        return std::nullopt;
    }
    const size_t length = std::strlen(path);
    const char last = path[length - 1];
    const bool endsInSlash = last == '/' || last == '\\';
    if (length > MaxPathLength || (length == MaxPathLength && !endsInSlash)) {
        return std::nullopt;
    }
    std::string directory(path, length);
    if (last != '/') {
        directory += '/';
    }
    if (!isExistingDirectory(directory.c_str())) {
        return std::nullopt;
    }
    return directory;
}

} // namespace

LibraryState::LibraryState()
    : hashTableKey(hashString(HashTableName, FileKey)),
      blockTableKey(hashString(BlockTableName, FileKey)) {
    const std::string executableDirectory = directoryOf(executablePath());
    baseDirectory = usableBaseDirectory(executableDirectory.c_str()).value_or(std::string());
}

LibraryState::~LibraryState() {
    for (size_t i = openFiles.size(); i > 0; --i) {
        delete openFiles.at(i - 1);
    }
    for (size_t i = openArchives.size(); i > 0; --i) {
        delete openArchives.at(i - 1);
    }
}

LibraryState& libraryState() {
    // Built on first use; destroyed at exit, which closes what is still open.
    static LibraryState state;
    return state;
}

void shutdownArchiveLibrary() {
    LibraryState& state = libraryState();
    closeAll(state.openFiles, closeFile);
    closeAll(state.openArchives, closeArchive);
}

bool setBaseDirectory(const char* path) {
    std::optional<std::string> directory = usableBaseDirectory(path);
    if (!directory) {
        return false;
    }
    LibraryState& state = libraryState();
    const std::lock_guard<std::mutex> hold(state.lock);
    state.baseDirectory = std::move(*directory);
    return true;
}

std::string completePath(const char* path) {
    if (path[0] == '/') {
        return path;
    }
    LibraryState& state = libraryState();
    const std::lock_guard<std::mutex> hold(state.lock);
    return state.baseDirectory + path;
}

void sortArchivesByPriority() {
    libraryState().openArchives.insertionSort([](const Archive* ahead, const Archive* moving) {
        return ahead->priority < moving->priority;
    });
}

void setLastCutFailure(CutFailure failure) {
    lastCut = failure;
}

CutFailure lastCutFailure() {
    return lastCut;
}

} // namespace tolvane
