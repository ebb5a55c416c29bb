#include "play/detached_start.h"

#include "platform/filesystem.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tolvane {
namespace {

bool isExecutableFile(const std::string& path) {
    return examinePath(path).kind == PathKind::File && ::access(path.c_str(), X_OK) == 0;
}

// The environment the program gets: the caller's, each NAME of changes replaced.
std::vector<std::string> mergedEnvironment(const std::vector<std::string>& changes) {
    std::vector<std::string> merged;
    const auto changed = [&](const std::string& entry) {
        const std::string_view name = std::string_view(entry).substr(0, entry.find('=') + 1);
        for (const std::string& change : changes) {
            if (change.starts_with(name)) {
                return true;
            }
        }
        return false;
    };
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (!changed(*entry)) {
            merged.emplace_back(*entry);
        }
    }
    merged.insert(merged.end(), changes.begin(), changes.end());
    return merged;
}

std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// The grandchild, between fork and exec: only async-signal-safe calls, on what the parent
// prepared. An error number goes up the pipe when exec fails.
[[noreturn]] void execProgram(char* const* arguments, char* const* environment,
                              const char* workingFolder, int errorPipe) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal) {
        sigaction(signal, &byDefault, nullptr); // fails harmlessly for SIGKILL and SIGSTOP
    }
    int error = 0;
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0 || ::dup2(null, 0) < 0 || ::dup2(null, 1) < 0 || ::dup2(null, 2) < 0 ||
        ::chdir(workingFolder) != 0) {
        error = errno;
    } else {
        // Every other descriptor but the pipe, which closes itself on exec.
        for (int descriptor = 3; descriptor < errorPipe; ++descriptor) {
            ::close(descriptor);
        }
        ::syscall(SYS_close_range, errorPipe + 1, ~0U, 0);
        ::execve(arguments[0], arguments, environment);
        error = errno;
    }
    while (::write(errorPipe, &error, sizeof error) < 0 && errno == EINTR) {
    }
    ::_exit(127);
}

} // namespace

std::string findProgram(const std::string& name) {
    if (name.empty()) {
        return {};
    }
    if (name.find('/') != std::string::npos) {
        return isExecutableFile(name) ? name : std::string();
    }
    const char* path = std::getenv("PATH");
    const std::string_view folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string_view::npos) {
            end = folders.size();
        }
        const std::string_view folder = folders.substr(start, end - start);
        start = end + 1;
        // An empty entry is the current folder, which a command found here never depends on.
        if (folder.empty()) {
            continue;
        }
        const std::string candidate = pathInFolder(std::string(folder), name);
        if (isExecutableFile(candidate)) {
            return candidate;
        }
    }
    return {};
}

bool startDetached(const std::vector<std::string>& arguments,
                   const std::vector<std::string>& environment, const std::string& workingFolder) {
    if (arguments.empty()) {
        errno = EINVAL;
        return false;
    }
    // Everything the children use is made before the fork: they allocate nothing.
    std::vector<std::string> argumentTexts = arguments;
    std::vector<std::string> environmentTexts = mergedEnvironment(environment);
    const std::vector<char*> argv = pointersTo(argumentTexts);
    const std::vector<char*> envp = pointersTo(environmentTexts);
    int errorPipe[2];
    if (::pipe2(errorPipe, O_CLOEXEC) != 0) {
        return false;
    }
    // Two forks: the child ends at once, so the program is the system's to reap, never ours.
    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        ::close(errorPipe[0]);
        ::close(errorPipe[1]);
        errno = error;
        return false;
    }
    if (child == 0) {
        ::close(errorPipe[0]);
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            execProgram(argv.data(), envp.data(), workingFolder.c_str(), errorPipe[1]);
        }
        if (grandchild < 0) {
            const int error = errno;
            while (::write(errorPipe[1], &error, sizeof error) < 0 && errno == EINTR) {
            }
        }
        ::_exit(0);
    }
    ::close(errorPipe[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // The pipe closes without a word once exec has succeeded.
    int error = 0;
    ssize_t got = 0;
    do {
        got = ::read(errorPipe[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    ::close(errorPipe[0]);
    if (got == static_cast<ssize_t>(sizeof error)) {
        errno = error;
        return false;
    }
    return true;
}

} // namespace tolvane
