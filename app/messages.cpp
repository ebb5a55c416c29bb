#include "app/messages.h"

#include "platform/error_reason.h"
#include "platform/hex_digits.h"
#include "platform/utf8.h"

namespace tolvane {

namespace {

// Whether the byte at `at` is shown as "\xHH": no part of a well-formed character, or a
// control byte.
bool shownAsHex(std::string_view name, size_t at) {
    const auto byte = static_cast<unsigned char>(name[at]);
    return byte < 0x20 || byte == 0x7F || utf8SequenceLength(name, at) == 0;
}

// Whether a backslash at `at` must be doubled: what follows it would otherwise read as a
// "\xHH" form or a doubled backslash.
bool backslashNeedsDoubling(std::string_view name, size_t at) {
    const size_t next = at + 1;
    if (next >= name.size()) {
        return false;
    }
    if (name[next] == '\\' || shownAsHex(name, next)) {
        return true;
    }
    return name[next] == 'x' && next + 2 < name.size() && hexDigitValue(name[next + 1]) >= 0 &&
           hexDigitValue(name[next + 2]) >= 0;
}

} // namespace

std::string displayName(std::string_view name) {
    std::string shown;
    shown.reserve(name.size());
    for (size_t at = 0; at < name.size();) {
        if (shownAsHex(name, at)) {
            const auto byte = static_cast<unsigned char>(name[at]);
            shown += "\\x";
            shown += UpperHexDigits[byte >> 4];
            shown += UpperHexDigits[byte & 0x0F];
            ++at;
        } else if (name[at] == '\\') {
            shown += backslashNeedsDoubling(name, at) ? "\\\\" : "\\";
            ++at;
        } else {
            const size_t length = utf8SequenceLength(name, at);
            shown.append(name.substr(at, length));
            at += length;
        }
    }
    return shown;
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
