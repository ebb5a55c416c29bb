#include "shell/window_placement.h"

#include "platform/decimal.h"
#include "platform/profile.h"
#include "platform/settings_file.h"

#include <string_view>

namespace tolvane {

namespace {

constexpr std::string_view XKey = "X";
constexpr std::string_view YKey = "Y";
constexpr std::string_view WidthKey = "Width";
constexpr std::string_view HeightKey = "Height";
constexpr std::string_view MaximizedKey = "Maximized";

std::optional<int> parseInteger(const std::optional<std::string>& text) {
    return text ? tolvane::parseInteger(*text) : std::nullopt;
}

} // namespace

std::optional<WindowPlacement> loadWindowPlacement(const std::string& settingsPath,
                                                   std::string_view keys) {
    ProfileEdit file;
    if (settingsPath.empty() || !file.load(settingsPath)) {
        return std::nullopt;
    }
    const auto number = [&](std::string_view key) {
        return parseInteger(file.value(SettingsSection, std::string(keys) + std::string(key),
                                       NameMatch::IgnoreAsciiCase));
    };
    const std::optional<int> x = number(XKey);
    const std::optional<int> y = number(YKey);
    const std::optional<int> width = number(WidthKey);
    const std::optional<int> height = number(HeightKey);
    const std::optional<int> maximized = number(MaximizedKey);
    if (!x || !y || !width || !height || !maximized || *width <= 0 || *height <= 0 ||
        (*maximized != 0 && *maximized != 1)) {
        return std::nullopt;
    }
    return WindowPlacement{*x, *y, *width, *height, *maximized == 1};
}

bool saveWindowPlacement(const std::string& settingsPath, const WindowPlacement& placement,
                         std::string_view keys) {
    ProfileEdit file;
    if (!file.load(settingsPath)) {
        return false;
    }
    const auto set = [&](std::string_view key, int value) {
        file.setValue(SettingsSection, std::string(keys) + std::string(key), std::to_string(value),
                      NameMatch::IgnoreAsciiCase);
    };
    set(XKey, placement.x);
    set(YKey, placement.y);
    set(WidthKey, placement.width);
    set(HeightKey, placement.height);
    set(MaximizedKey, placement.maximized ? 1 : 0);
    return file.save();
}

} // namespace tolvane
