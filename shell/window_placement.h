#pragma once

#include <optional>
#include <string>
#include <string_view>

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

// The keys of the main window's placement start with "Window" (WindowX, WindowY, WindowWidth,
// WindowHeight, WindowMaximized), those of the catalogue window with "CatalogueWindow".
inline constexpr std::string_view MainWindowKeys = "Window";
inline constexpr std::string_view CatalogueWindowKeys = "CatalogueWindow";

// The placement stored in the settings file under the keys that start with keys, or nothing
// when any of them is missing or is not a number, or the size is not positive.
std::optional<WindowPlacement> loadWindowPlacement(const std::string& settingsPath,
                                                   std::string_view keys = MainWindowKeys);

// Stores the placement under the keys that start with keys, all of them in one write. False,
// errno telling why, when the file cannot be written.
bool saveWindowPlacement(const std::string& settingsPath, const WindowPlacement& placement,
                         std::string_view keys = MainWindowKeys);

} // namespace tolvane
