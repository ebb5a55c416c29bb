#pragma once

// How the tool writes a path in JSON: as text, with every byte kept. Plain text is written
// with visibleText (platform/visible_text.h).

#include <nlohmann/json_fwd.hpp>
#include <string>

namespace tolvane::cli {

// Puts a path under key in object as text. A path that is not well-formed UTF-8 is shown with
// U+FFFD in place of each byte that is no UTF-8, and its exact bytes go as lower-case
// hexadecimal digits under key + "Bytes", so that a program can open that very file.
void putPath(nlohmann::json& object, const std::string& key, const std::string& path);

} // namespace tolvane::cli
