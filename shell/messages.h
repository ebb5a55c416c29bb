#pragma once

#include "shell/windowsystem.h"

#include <string>
#include <string_view>

namespace tolvane {

// How the shell tells of failures.

// Tells the user, in a warning box owned by the main window, what could not be done and why.
void reportFailure(WindowSystem& window, std::string_view caption, std::string_view what,
                   std::string_view reason);

} // namespace tolvane
