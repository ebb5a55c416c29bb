/*
 * Answers path questions through direct system calls, keeping no state between them.
 */
#include "platform/process_paths.h"

#include <array>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvane {

std::string executablePath() {
    std::array<char, PATH_MAX> path{};
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    // readlink cuts a long target without an error, so a completely filled buffer counts as
    // failure.
    if (length <= 0 || static_cast<size_t>(length) >= path.size()) {
        return {};
    }
    return std::string(path.data(), static_cast<size_t>(length));
}

bool isExistingDirectory(const char* path) {
    struct stat status {};
    return ::stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace tolvane
