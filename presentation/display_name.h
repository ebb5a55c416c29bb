#pragma once

#include <string>
#include <string_view>

namespace tolvane {

// A file or folder name (or a path) as the window shows it: as every program shows it
// (visibleText, one line). A name is bytes, and the window shows UTF-8: every byte that is no
// part of a well-formed UTF-8 character, and every control, is shown as "\x" and two
// upper-case hex digits ("caf\xE9.w3x"), a C1 control as "\u00" and two; a backslash that could
// be read as the start of such a form is shown doubled. Names that are UTF-8 and hold no
// control or such backslash look as they are, and two different names never look the same.
std::string displayName(std::string_view name);

// The name that a text in the form displayName shows stands for: "\x" and two hex digits is
// that byte, "\u0080" to "\u009F" that C1 control, a doubled backslash one backslash, and
// everything else as it is. For every name, nameFromDisplay(displayName(name)) == name, so
// that an edit of a shown name keeps the bytes of what the user left unchanged.
std::string nameFromDisplay(std::string_view shown);

} // namespace tolvane
