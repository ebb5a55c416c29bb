#include "platform/profile.h"
#include "shell/window_placement.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>
#include <string>

namespace tolvane {
namespace {

TEST(WindowPlacement, RoundTripsBesideTheOtherSettings) {
    test::TempDir temp;
    const std::string path = (temp.path() / "Tolvane.ini").string();
    ASSERT_TRUE(writeProfileString("_Prefs_", "Path", "/maps", path));
    ASSERT_TRUE(writeProfileString("/maps", "A.w3x", "a comment", path));
    EXPECT_FALSE(loadWindowPlacement(path)) << "nothing stored yet";

    // A screen left of and above the first one has negative coordinates.
    const WindowPlacement placement{-1200, -30, 1024, 700, true};
    ASSERT_TRUE(saveWindowPlacement(path, placement));
    EXPECT_EQ(loadWindowPlacement(path), placement);
    EXPECT_EQ(getProfileString("_Prefs_", "WindowMaximized", "", 8, path), "1");
    EXPECT_EQ(getProfileString("_Prefs_", "Path", "", 64, path), "/maps");
    EXPECT_EQ(getProfileString("/maps", "A.w3x", "", 64, path), "a comment");
}

TEST(WindowPlacement, AnyKeyMissingOrNotANumberIsNoPlacement) {
    const struct {
        const char* key;
        const char* value; // nullptr: the key is missing
    } cases[] = {
        {"WindowX", nullptr},     {"WindowWidth", nullptr},   {"WindowMaximized", nullptr},
        {"WindowX", ""},          {"WindowY", "12px"},        {"WindowY", " 12"},
        {"WindowX", "1e3"},       {"WindowX", "99999999999"}, {"WindowWidth", "0"},
        {"WindowHeight", "-500"}, {"WindowMaximized", "2"},   {"WindowMaximized", "yes"},
    };
    for (const auto& [key, value] : cases) {
        test::TempDir temp;
        const std::string path = (temp.path() / "Tolvane.ini").string();
        ASSERT_TRUE(saveWindowPlacement(path, WindowPlacement{10, 20, 900, 600, false}));
        ASSERT_TRUE(loadWindowPlacement(path));
        ASSERT_TRUE(writeProfileString(
            "_Prefs_", key,
            value == nullptr ? std::nullopt : std::optional<std::string_view>(value), path));
        EXPECT_FALSE(loadWindowPlacement(path)) << key << "=" << (value ? value : "(missing)");
    }
}

} // namespace
} // namespace tolvane
