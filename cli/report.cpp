#include "cli/report.h"

#include "mapinfo/map_source.h"
#include "platform/error_reason.h"
#include "platform/i18n.h"
#include "platform/visible_text.h"

#include <cerrno>
#include <ostream>
#include <sys/stat.h>

namespace tolvane::cli {

void Report::fail(int code, const std::string& message) {
    err_ << "tolvane-cli: " << visibleText(message) << '\n';
    err_.flush();
    raise(code);
}

// The code never goes down: after 5, a later 3 leaves 5, so the order of failures does not change
// the result.
void Report::raise(int code) {
    if (code > exitCode_) {
        exitCode_ = code;
    }
}

bool isMapFileOrFolder(const std::string& path, Report& report) {
    return isFolderMap(path) || isRegularFile(path, report);
}

bool isRegularFile(const std::string& path, Report& report) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        // A dangling link also ends here, since stat follows links; errno still holds the reason
        // stat gave.
        report.fail(ExitNotAnArchive,
                    translateFormat("impossible d'ouvrir '%1$s' : %2$s", path, errorReason(errno)));
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        report.fail(
            ExitNotAnArchive,
            S_ISDIR(status.st_mode)
                ? translateFormat("'%1$s' n'est pas un fichier ordinaire (un dossier)", path)
                : translateFormat("'%1$s' n'est pas un fichier ordinaire (un tube FIFO, un "
                                  "socket ou un périphérique)",
                                  path));
        return false;
    }
    return true;
}

} // namespace tolvane::cli
