// `tolvane PATH` as the program's main runs it: start-up with the path, the real window
// offscreen, then the start target shown.

#include "shell/main_window.h"
#include "shell/qt/mainwindowwidget.h"
#include "shell/qt/panelistview.h"
#include "shell/qt/qtwindowsystem.h"
#include "shell/startup.h"
#include "tests/shell/qt/test_application.h"
#include "tests/support/archive_builder.h"
#include "tests/support/current_directory_guard.h"
#include "tests/support/environment_guard.h"
#include "tests/support/map_members.h"
#include "tests/support/test_paths.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>

namespace tolvane {
namespace {

namespace fs = std::filesystem;

QString shownText(const MainWindowWidget& window, int controlId) {
    QWidget* control = window.control(controlId);
    if (auto* line = qobject_cast<QLineEdit*>(control)) {
        return line->text();
    }
    return qobject_cast<QPlainTextEdit*>(control)->toPlainText();
}

TEST(TolvanePath, OpensTheWindowOnTheMapsFolderWithTheMapSelected) {
    test::ensureApplication();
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
    ShellState state;
    const StartTarget target = startUp(state, {(maps / "Beta.w3x").string(), ""});
    MainWindowWidget window;
    QtWindowSystem windowSystem(window);
    MainWindow mainWindow(windowSystem, state);
    window.setEvents(&mainWindow);
    window.open();
    showStartTarget(Shell{windowSystem, state}, target);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    const PaneListView* upper = window.listView(IdUpperList);
    ASSERT_GE(upper->selectedEntry(), 0);
    EXPECT_EQ(upper->topLevelItem(upper->selectedEntry())->text(0), "Beta.w3x");
    EXPECT_EQ(shownText(window, IdUpperPathLine), QString::fromStdString(maps.string()));
    EXPECT_EQ(shownText(window, IdMapName), "Nom : Beta");
    EXPECT_EQ(state.settingsPath, (root / "config/tolvane/Tolvane.ini").string());
    window.setEvents(nullptr);
}

} // namespace
} // namespace tolvane
