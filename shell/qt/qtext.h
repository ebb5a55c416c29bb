#pragma once

// Texts from below the window, which are UTF-8, as the widgets take them.

#include <QString>
#include <string_view>

namespace tolvane {

// The UTF-8 text as a QString; a byte that is no part of a well-formed UTF-8 character shows as
// the replacement character.
inline QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace tolvane
