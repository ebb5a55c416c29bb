#pragma once

#include <string>

namespace tolvane {

// Why a system call failed, from its errno value, as a short clause in the language in use
// ("the disk is full"). The system's own text (strerror) follows the process's locale, which
// need not be Tolvane's language, or have no translation installed; the usual reasons have
// Tolvane's own texts, and any other keeps the system's.
std::string errorReason(int error);

} // namespace tolvane
