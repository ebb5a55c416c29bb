#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tolvane {

// What a person reads of a text from outside the program (a file name, a path, an argument, a
// map's text) on a terminal, in a listing of one item a line, in a message or in the window:
// nothing of it drives the terminal, forges a line or hides a byte.

// How the line breaks of a text are shown.
enum class LineBreaks {
    // The text is one line (a name, a path, an argument, a message, an item of a listing): a
    // tab, a carriage return and a line feed are shown as every other control.
    Shown,
    // The text has lines of its own (a map's description, a comment): tabs and line feeds are
    // kept, and a carriage return just before a line feed is dropped.
    Kept,
};

// The length of the control character that starts at text[at]: 1 for a C0 control (0x00 to
// 0x1F) or DEL (0x7F), 2 for a C1 control written as UTF-8 (U+0080 to U+009F, the bytes C2 80
// to C2 9F); 0 for anything else, a lone byte 0x80 to 0x9F included (it is no UTF-8).
size_t controlCharacterLength(std::string_view text, size_t at);

// text with every control character and every byte that is no part of a well-formed UTF-8
// character shown visibly, other characters kept as they are: a C0 control, DEL or such a byte
// as "\x" and two capital hexadecimal digits ("\x1B[2J", "caf\xE9.w3x", a lone "\x9B"), a C1
// control as "\u00" and two ("\u009B"). A backslash is shown doubled when what follows it
// would otherwise read as one of these forms or as a doubled backslash ("caf\\xE9" is the
// name that holds the four characters of the form); any other backslash stays one. With
// LineBreaks::Shown two different texts never look the same.
std::string visibleText(std::string_view text, LineBreaks lineBreaks = LineBreaks::Shown);

} // namespace tolvane
