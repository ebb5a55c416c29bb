#pragma once

#include <string>
#include <string_view>

namespace tolvane {

// The title of one of Tolvane's windows: what it shows, then the program's name, in the order
// desktops give them ("Hero Arena v2 — Tolvane"), so that a task list tells the windows apart;
// the program's name alone when subject is empty.
std::string windowTitle(std::string_view subject);

// The main window's title. With a map's summary shown (mapFile, a file of folder), the map's
// name as the summary shows it (mapName: colour codes removed, well-formed UTF-8), each run of
// blanks and line breaks in it one space; its file name (displayName) when it has none: an
// empty name, or the "?" of a map whose name cannot be read. With no map shown (mapFile null),
// the folder's own name (displayName of its last step), the whole folder when that is empty
// (the root, "/").
std::string mainWindowTitle(std::string_view folder, const char* mapFile, std::string_view mapName);

} // namespace tolvane
