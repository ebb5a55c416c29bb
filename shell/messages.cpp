#include "shell/messages.h"

#include "platform/error_reason.h"

namespace tolvane {

std::string systemReason(int error) {
    return errorReason(error);
}

void reportFailure(WindowSystem& window, std::string_view caption, std::string_view what,
                   std::string_view reason) {
    std::string text(what);
    if (!reason.empty()) {
        text.append("\n\n").append(reason);
    }
    window.messageBox(MainWindowToken, text, caption, MessageBoxKind::OkWarning);
}

} // namespace tolvane
