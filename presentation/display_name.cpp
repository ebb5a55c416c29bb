#include "presentation/display_name.h"

#include "platform/hex_digits.h"
#include "platform/visible_text.h"

namespace tolvane {
namespace {

// The byte that the two hex digits at shown[at] give, or -1 when they are not two hex digits.
int hexByteAt(std::string_view shown, size_t at) {
    if (at + 2 > shown.size()) {
        return -1;
    }
    const int high = hexDigitValue(shown[at]);
    const int low = hexDigitValue(shown[at + 1]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

} // namespace

std::string displayName(std::string_view name) {
    return visibleText(name);
}

std::string nameFromDisplay(std::string_view shown) {
    constexpr unsigned char C1Lead = 0xC2; // the first byte of U+0080 to U+009F in UTF-8
    std::string name;
    name.reserve(shown.size());
    for (size_t at = 0; at < shown.size();) {
        if (shown[at] != '\\' || at + 1 >= shown.size()) {
            name += shown[at++];
            continue;
        }
        const char next = shown[at + 1];
        if (next == '\\') {
            name += '\\';
            at += 2;
        } else if (const int byte = hexByteAt(shown, at + 2); next == 'x' && byte >= 0) {
            name += static_cast<char>(byte);
            at += 4;
        } else if (const int c1 = hexByteAt(shown, at + 4);
                   next == 'u' && shown.substr(at + 2, 2) == "00" && c1 >= 0x80 && c1 <= 0x9F) {
            name += static_cast<char>(C1Lead);
            name += static_cast<char>(c1);
            at += 6;
        } else {
            name += shown[at++];
        }
    }
    return name;
}

} // namespace tolvane
