#pragma once

// How the tool writes what comes from maps and file names: plain text that never drives the
// terminal, and JSON that keeps every byte of a path.

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace tolvane::cli {

// text for a terminal: every control character (C0 but tab and line feed, DEL, and C1 written
// as UTF-8) shown visibly as "\xHH" (C1 as "\u00HH"), so that a map's texts or a file name
// never move the cursor, retitle or clear the terminal; a carriage return before a line feed
// is dropped, as the window shows such lines. Other bytes are kept as they are.
std::string visibleText(std::string_view text);

// Puts a path under key in object as text. A path that is not well-formed UTF-8 is shown with
// U+FFFD in place of each byte that is no UTF-8, and its exact bytes go as lower-case
// hexadecimal digits under key + "Bytes", so that a program can open that very file.
void putPath(nlohmann::json& object, const std::string& key, const std::string& path);

} // namespace tolvane::cli
