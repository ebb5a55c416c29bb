#include "shell/messages.h"

namespace tolvane {

void reportFailure(WindowSystem& window, std::string_view caption, std::string_view what,
                   std::string_view reason) {
    std::string text(what);
    if (!reason.empty()) {
        text.append("\n\n").append(reason);
    }
    window.messageBox(MainWindowToken, text, caption, MessageBoxKind::OkWarning);
}

} // namespace tolvane
