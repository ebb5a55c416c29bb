#include "archive/library.h"

#include "archive/crypt.h"
#include "platform/lasterror.h"
#include "platform/process_paths.h"

#include <cstring>

namespace tolvane {

namespace {

constexpr size_t kMaxPathLength = 260;

bool libraryStarted = false;

// Starts the library before any other static initializer of the program runs and shuts it
// down after every other static object is gone. This object sits in the same file as the
// library state, which every public operation uses, so any program that calls the reader
// links this file and with it this initializer.
struct LibraryLifetime {
    LibraryLifetime() { initArchiveLibrary(); }
    ~LibraryLifetime() { shutdownArchiveLibrary(); }
};
__attribute__((init_priority(101))) LibraryLifetime libraryLifetime;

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

} // namespace

LibraryState& libraryState() {
    // Built on first use, which is the start-up above, and so destroyed after its shutdown.
    static LibraryState state;
    return state;
}

void initArchiveLibrary() {
    if (libraryStarted) {
        return;
    }
    libraryStarted = true;
    buildCryptTable();
    LibraryState& state = libraryState();
    state.hashTableKey = hashString(kHashTableName, FileKey);
    state.blockTableKey = hashString(kBlockTableName, FileKey);
    const std::string directory = directoryOf(executablePath());
    setBaseDirectory(directory.c_str());
}

void shutdownArchiveLibrary() {
    LibraryState& state = libraryState();
    closeAll(state.openFiles, closeFile);
    closeAll(state.openArchives, closeArchive);
}

bool setBaseDirectory(const char* path) {
    if (path == nullptr || *path == '\0') {
        setLastError(ErrorInvalidParameter);
        return false;
    }
    const size_t length = std::strlen(path);
    const char last = path[length - 1];
    const bool endsInSlash = last == '/' || last == '\\';
    if (length > kMaxPathLength || (length == kMaxPathLength && !endsInSlash)) {
        return false;
    }
    std::string directory(path, length);
    if (last != '/') {
        directory += '/';
    }
    if (!isExistingDirectory(directory.c_str())) {
        return false;
    }
    LibraryState& state = libraryState();
    const std::lock_guard<std::mutex> hold(state.lock);
    state.baseDirectory = directory;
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

StormDecompress loadStormModule() {
    return nullptr;
}

} // namespace tolvane
