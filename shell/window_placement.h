#pragma once

#include <optional>
#include <string>

namespace tolvane {

// Where the main window was and how large, kept in the settings file from one run to the next:
// its client area's position on the desktop and size, and whether it was maximised (the size
// and position are then those it goes back to).
struct WindowPlacement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool maximized = false;

    bool operator==(const WindowPlacement&) const = default;
};

// The placement stored in the settings file, or nothing when any of its keys is missing or is
// not a number, or the size is not positive.
std::optional<WindowPlacement> loadWindowPlacement(const std::string& settingsPath);

// Stores the placement, all its keys in one write. False, errno telling why, when the file
// cannot be written.
bool saveWindowPlacement(const std::string& settingsPath, const WindowPlacement& placement);

} // namespace tolvane
