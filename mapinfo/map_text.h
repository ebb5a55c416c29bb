#pragma once

#include "mapinfo/trigger_strings.h"

#include <string>
#include <string_view>

namespace tolvane {

// A map text as the main window shows it: the prefix, then the text with its "TRIGSTR_"
// reference resolved (cut to 8191 bytes with the prefix), the colour codes "|c" + 8 characters
// and then "|r" removed, then each "|n" turned into a line break (CR LF), all three codes in
// either letter case; a text that is not UTF-8 decoded from its likeliest legacy encoding
// (decodeLegacyText); control characters other than tabs and line breaks (CR, LF) removed;
// the result converted to well-formed UTF-8 (a byte sequence that is still not UTF-8 becomes
// U+FFFD, as the conversion to UTF-16 of the window does).
std::string shownMapText(std::string_view prefix, std::string_view text,
                         const TriggerStrings* strings);

// text without its control characters (controlCharacterLength): C0 controls other than tab,
// LF and CR, DEL, and the UTF-8 forms of the C1 controls (U+0080 to U+009F). The window drops
// them from a map's texts, where the other programs show them (visibleText).
std::string withoutControlCharacters(std::string_view text);

} // namespace tolvane
