#pragma once

#include <string>
#include <string_view>

namespace tolvane {

// Texts written into maps by editors that did not use UTF-8 hold the bytes of a legacy
// encoding (Windows-1252 for a German or French map, for instance).

// Whether text is UTF-8 throughout.
bool isUtf8(std::string_view text);

// text as UTF-8: as it is when it is UTF-8 already; otherwise converted from the encoding that
// uchardet finds likeliest for its bytes. A text whose encoding is not found, or that cannot be
// converted from it, comes back as it is (the caller marks what is not UTF-8).
std::string decodeLegacyText(std::string_view text);

} // namespace tolvane
