#pragma once

#include "mapinfo/trigger_strings.h"

#include <string>
#include <string_view>

namespace tolvane {

// A map text as the main window shows it: the prefix, then the text with its "TRIGSTR_"
// reference resolved (cut to 8191 bytes with the prefix), the colour codes "|c" + 8 characters
// and then "|r" removed, then each "|n" turned into a line break (CR LF), all three codes in
// either letter case; the result cut to 4095 bytes and converted to
// well-formed UTF-8 (a byte sequence that is not UTF-8 becomes U+FFFD, as the conversion to
// UTF-16 of the window does).
std::string shownMapText(std::string_view prefix, std::string_view text,
                         const TriggerStrings* strings);

// text with every ill-formed UTF-8 sequence replaced by U+FFFD, cut at its first zero byte.
std::string toWellFormedUtf8(std::string_view text);

} // namespace tolvane
