// tolvane-cli: look into Warcraft III map files from the command line.

#include "cli/command_line.h"
#include "platform/i18n.h"

#include <csignal>
#include <iostream>
#include <unistd.h>

int main(int argc, char** argv) {
    tolvane::startTranslations();
    // A file size limit makes a write fail (EFBIG) like any other, reported with its exit code,
    // instead of ending the tool half-way.
    std::signal(SIGXFSZ, SIG_IGN);
    return tolvane::cli::runCommandLine(argc, argv, std::cout, std::cerr,
                                        isatty(STDERR_FILENO) != 0, STDOUT_FILENO);
}
