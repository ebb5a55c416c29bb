#include "shell/messages.h"

#include "platform/error_reason.h"
#include "platform/visible_text.h"

namespace tolvane {

std::string displayName(std::string_view name) {
    return visibleText(name);
}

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
