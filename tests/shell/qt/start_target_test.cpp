// `tolvane PATH` as the program's main runs it: start-up with the path, the real window
// offscreen, then the start target shown.

#include "shell/startup.h"
#include "tests/shell/qt/main_window_fixture.h"
#include "tests/support/archive_builder.h"
#include "tests/support/current_directory_guard.h"
#include "tests/support/environment_guard.h"
#include "tests/support/map_members.h"
#include "tests/support/test_paths.h"

#include <QApplication>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>

namespace tolvane {
namespace {

namespace fs = std::filesystem;

class TolvanePath : public test::MainWindowFixture {
  protected:
    ShellState state_; // outlives the window, which closes in TearDown
};

TEST_F(TolvanePath, OpensTheWindowOnTheMapsFolderWithTheMapSelected) {
    test::TempDir temp;
    test::CurrentDirectoryGuard directoryGuard;
    const fs::path root = fs::canonical(temp.path());
    const fs::path maps = root / "Maps";
    fs::create_directories(root / "launch");
    fs::create_directories(maps / "Sub");
    for (const char* name : {"Alpha", "Beta", "Gamma"}) {
        test::ArchiveBuilder builder;
        builder.add("war3map.w3i", test::buildW3i(25, {name, "", "", "", "", "", ""}));
        test::writeArchiveFile(maps, std::string(name) + ".w3x", builder.bytes());
    }
    fs::current_path(root / "launch");

    test::EnvironmentGuard config("XDG_CONFIG_HOME", (root / "config").string());
    const StartTarget target = startUp(state_, {(maps / "Beta.w3x").string(), ""});
    openWindow(state_);
    showStartTarget(Shell{*windowSystem_, state_}, target);

    ASSERT_GE(upper()->selectedEntry(), 0);
    EXPECT_EQ(upper()->topLevelItem(upper()->selectedEntry())->text(0), "Beta.w3x");
    EXPECT_EQ(shown(IdUpperPathLine), QString::fromStdString(maps.string()));
    EXPECT_EQ(shown(IdMapName), "Nom : Beta");
    EXPECT_EQ(state_.settingsPath, (root / "config/tolvane/Tolvane.ini").string());
    closeWindow();
}

} // namespace
} // namespace tolvane
