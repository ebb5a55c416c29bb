#include "cli/report.h"

#include <cerrno>
#include <cstring>
#include <ostream>
#include <sys/stat.h>

namespace tolvane::cli {

void Report::fail(int code, const std::string& message) {
    err_ << "tolvane-cli: " << message << '\n';
    err_.flush();
    raise(code);
}

void Report::raise(int code) {
    if (code > exitCode_) {
        exitCode_ = code;
    }
}

bool isRegularFile(const std::string& path, Report& report) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        report.fail(ExitNotAnArchive, "cannot open '" + path + "': " + std::strerror(errno));
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        report.fail(ExitNotAnArchive,
                    "'" + path + "' is not a regular file (" +
                        (S_ISDIR(status.st_mode) ? "a folder" : "a FIFO, socket or device") + ")");
        return false;
    }
    return true;
}

} // namespace tolvane::cli
