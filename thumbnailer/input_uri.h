#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

// The local file that a thumbnailer's INPUT argument names. A text that starts with "file:"
// (in any case) is a file URI: "file:///path", "file://localhost/path" or "file:/path", whose
// percent-escapes are decoded ("%20" is a blank, "%C3%A9" the UTF-8 bytes of an e with an
// acute accent). Any other text is a path and is taken as it stands.
// No value for a URI that does not parse, names another host, has a query or a fragment, or
// whose escapes decode to a "/" inside a name or to a zero byte (which would name another
// file than the one meant).
std::optional<std::string> localPathOf(std::string_view input);

} // namespace tolvane
