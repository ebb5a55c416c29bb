#pragma once

#include "platform/filesystem.h"
#include "platform/profile.h"
#include "shell/main_window.h"
#include "tests/support/current_directory_guard.h"
#include "tests/support/fake_trash.h"
#include "tests/support/fake_window_system.h"
#include "tests/support/file_contents.h"
#include "tests/support/test_paths.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tolvane::test {

// The shell running headless: a fake window system wired to a MainWindow, a fresh state, a
// trash of its own, and a temporary folder tree under root with the settings file at its top.
class ShellTest : public testing::Test {
  protected:
    ShellTest() {
        state.settingsPath = (root / "Tolvane.ini").string();
        state.trash = &trash;
        window.setEvents(&mainWindow);
    }

    std::string path(const std::filesystem::path& relative) const {
        return (root / relative).lexically_normal().string();
    }

    void makeFile(const std::filesystem::path& relative, const std::string& content = "x") {
        std::filesystem::create_directories((root / relative).parent_path());
        writeFile(root / relative, content);
    }
    void makeFolder(const std::filesystem::path& relative) {
        std::filesystem::create_directories(root / relative);
    }
    bool exists(const std::filesystem::path& relative) const {
        return std::filesystem::exists(root / relative);
    }
    std::string settingsFile() const { return readFile(state.settingsPath); }

    // Opens the main window with `folder` (under root) current, as start-up leaves it.
    void start(const std::filesystem::path& folder) {
        ASSERT_TRUE(setCurrentDirectory(path(folder)));
        mainWindow.onInit();
    }

    // The user clicks item index of a list view: it takes the focus, then the selection.
    void click(int listView, int index) {
        window.setFocus(listView);
        window.listSelectItem(listView, index);
    }
    // Clicks the item whose text is name.
    void click(int listView, const std::string& name) {
        const std::vector<std::string>& texts = window.itemTexts(listView);
        const auto found = std::find(texts.begin(), texts.end(), name);
        ASSERT_NE(found, texts.end()) << name;
        click(listView, static_cast<int>(found - texts.begin()));
    }

    std::string storedComment(const std::filesystem::path& folder, const std::string& name) {
        return getProfileString(path(folder), name, "<none>", 1024, state.settingsPath,
                                NameMatch::Exact);
    }
    void storeComment(const std::filesystem::path& folder, const std::string& name,
                      const std::string& comment) {
        ASSERT_TRUE(
            writeProfileString(path(folder), name, comment, state.settingsPath, NameMatch::Exact));
    }

    CurrentDirectoryGuard guard;
    TempDir temp;
    std::filesystem::path root = std::filesystem::canonical(temp.path());
    FakeWindowSystem window;
    FakeTrash trash;
    ShellState state;
    MainWindow mainWindow{window, state};
    Shell shell{window, state};
};

using Items = std::vector<std::string>;

} // namespace tolvane::test
