// tolvane-cli: look into Warcraft III map files from the command line.

#include "cli/command_line.h"
#include "platform/i18n.h"

#include <iostream>
#include <unistd.h>

int main(int argc, char** argv) {
    tolvane::startTranslations();
    return tolvane::cli::runCommandLine(argc, argv, std::cout, std::cerr,
                                        isatty(STDERR_FILENO) != 0);
}
