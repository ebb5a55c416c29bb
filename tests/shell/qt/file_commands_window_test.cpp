#include "platform/profile.h"
#include "shell/qt/noticebar.h"
#include "shell/qt/pathentry.h"
#include "shell/qt/uitext.h"
#include "tests/shell/qt/main_window_fixture.h"
#include "tests/support/current_directory_guard.h"
#include "tests/support/fake_trash.h"
#include "tests/support/file_contents.h"
#include "tests/support/test_paths.h"

#include <QApplication>
#include <QMenu>
#include <QToolButton>
#include <filesystem>

namespace tolvane {
namespace {

namespace fs = std::filesystem;

// The window over a folder "Maps" holding the folder "Sub" and three files, the lower pane in
// "Sub".
class FileCommandsWindowTest : public test::MainWindowFixture {
  protected:
    void SetUp() override {
        maps_ = fs::canonical(temp_.path()) / "Maps";
        fs::create_directories(maps_ / "Sub");
        for (const char* name : {"Alpha.w3x", "Beta.w3x", "Gamma.w3x"}) {
            test::writeFile(maps_ / name, name);
        }
        fs::current_path(maps_);
        state_.settingsPath = (temp_.path() / "Tolvane.ini").string();
        state_.trash = &trash_;
        openWindow(state_);
        clickItem(lower(), "Sub");
        QTest::keyClick(lower(), Qt::Key_Return);
        ASSERT_EQ(state_.lowerPane.folder, (maps_ / "Sub").string());
    }

    QStringList selectedTexts() const {
        QStringList texts;
        for (const int row : upper()->selectedEntries()) {
            texts << upper()->topLevelItem(row)->text(0);
        }
        return texts;
    }

    int labelEditorCount() const {
        QTest::qWait(QApplication::doubleClickInterval() + 50); // the editor opens after a while
        int open = 0;
        for (QLineEdit* editor : upper()->viewport()->findChildren<QLineEdit*>()) {
            open += editor->isVisible() ? 1 : 0;
        }
        return open;
    }

    QPoint inWindow(const PaneListView* list, const QString& text) const {
        return list->viewport()->mapTo(window_.get(), itemCentre(list, text));
    }

    // Drags the upper pane's entry `from` into the lower pane, the keys held on the press and
    // the release.
    void dragToLowerPane(const QString& from, Qt::KeyboardModifiers keys) {
        QWindow* handle = window_->windowHandle();
        const QPoint start = inWindow(upper(), from);
        const QPoint drop = lower()->viewport()->mapTo(window_.get(), QPoint(40, 60));
        QTest::mousePress(handle, Qt::LeftButton, keys, start);
        QTest::mouseMove(handle, start + QPoint(0, 2 * QApplication::startDragDistance()));
        QTest::mouseMove(handle, drop);
        QTest::mouseRelease(handle, Qt::LeftButton, keys, drop);
    }

    QAction* menuAction(int command) const {
        for (QAction* action : window_->contextMenu()->actions()) {
            if (action->data() == QVariant(command)) {
                return action;
            }
        }
        return nullptr;
    }

    test::CurrentDirectoryGuard directory_;
    test::TempDir temp_;
    fs::path maps_;
    test::FakeTrash trash_;
    ShellState state_;
};

TEST_F(FileCommandsWindowTest, CtrlAndShiftSelectSeveralEntriesAndTheSummaryShowsTheCurrentOne) {
    selectInUpperPane("Alpha.w3x");
    QTest::mouseClick(upper()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      itemCentre(upper(), "Gamma.w3x"));
    EXPECT_EQ(selectedTexts(), (QStringList{"Alpha.w3x", "Gamma.w3x"}));
    EXPECT_EQ(state_.shownMap->name, "Gamma.w3x");

    // Shift with the keyboard, then the mouse, extends the selection from the current entry.
    QTest::keyClick(upper(), Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(selectedTexts(), (QStringList{"Alpha.w3x", "Beta.w3x", "Gamma.w3x"}));
    EXPECT_EQ(state_.shownMap->name, "Beta.w3x");
    QTest::mouseClick(upper()->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      itemCentre(upper(), "Sub"));
    EXPECT_EQ(selectedTexts(), (QStringList{"Sub", "Alpha.w3x", "Beta.w3x", "Gamma.w3x"}));
    EXPECT_FALSE(state_.shownMap) << "a folder shows the empty summary";
    // A plain click selects one again.
    selectInUpperPane("Beta.w3x");
    EXPECT_EQ(selectedTexts(), QStringList{"Beta.w3x"});
    EXPECT_EQ(labelEditorCount(), 0) << "a click in a selection of several renames nothing";

    // The lower pane keeps one entry.
    QTest::mouseClick(lower()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      itemCentre(lower(), ".."));
    EXPECT_EQ(lower()->selectedEntries(), std::vector<int>{0});
}

TEST_F(FileCommandsWindowTest, ACtrlDragCopiesTheSelectionAndTheNoticesButtonUndoesIt) {
    selectInUpperPane("Alpha.w3x");
    QTest::mouseClick(upper()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      itemCentre(upper(), "Beta.w3x"));
    // Ctrl pressed over the selection keeps it for the drag.
    dragToLowerPane("Alpha.w3x", Qt::ControlModifier);
    EXPECT_EQ(test::readFile(maps_ / "Sub/Alpha.w3x"), "Alpha.w3x");
    EXPECT_EQ(test::readFile(maps_ / "Sub/Beta.w3x"), "Beta.w3x");
    EXPECT_TRUE(fs::exists(maps_ / "Alpha.w3x"));
    EXPECT_EQ(selectedTexts(), (QStringList{"Alpha.w3x", "Beta.w3x"}));

    NoticeBar* notice = window_->noticeBar();
    ASSERT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), QString::fromUtf8("2 éléments copiés dans Sub"));
    ASSERT_TRUE(notice->undoButton()->isVisible());
    EXPECT_EQ(notice->undoButton()->text(), uiTextInContext("commande", "Annuler"));
    EXPECT_TRUE(window_->rect().contains(notice->geometry()));

    notice->undoButton()->click();
    EXPECT_FALSE(fs::exists(maps_ / "Sub/Alpha.w3x"));
    EXPECT_FALSE(fs::exists(maps_ / "Sub/Beta.w3x"));
    EXPECT_EQ(notice->text(), QString::fromUtf8("Annulé : 2 éléments copiés dans Sub"));
    EXPECT_FALSE(notice->undoButton()->isVisible());

    // A drag without Ctrl moves, and Ctrl+Z undoes it.
    selectInUpperPane("Gamma.w3x");
    dragToLowerPane("Gamma.w3x", Qt::NoModifier);
    EXPECT_FALSE(fs::exists(maps_ / "Gamma.w3x"));
    EXPECT_EQ(notice->text(), QString::fromUtf8("Déplacé dans Sub"));
    QTest::keyClick(upper(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(fs::exists(maps_ / "Gamma.w3x"));
}

TEST_F(FileCommandsWindowTest, EscapeLeavesTheWindowOpenOnceTheMenuSaysSo) {
    QAction* escape = menuAction(CmdToggleEscapeQuits);
    ASSERT_NE(escape, nullptr);
    EXPECT_TRUE(escape->isChecked());
    escape->trigger();
    EXPECT_FALSE(escape->isChecked());
    EXPECT_EQ(getProfileString("_Prefs_", "EscapeQuits", "", 8, state_.settingsPath), "0");
    QTest::keyClick(upper(), Qt::Key_Escape);
    EXPECT_FALSE(window_->hasEnded());
    escape->trigger();
    QTest::keyClick(upper(), Qt::Key_Escape);
    EXPECT_TRUE(window_->hasEnded());
}

TEST_F(FileCommandsWindowTest, ThePathLineTakesATypedFolderAndCutsALongOneAtItsStart) {
    PathEntry* line = window_->pathEntry(IdUpperPathLine);
    QTest::mouseClick(line, Qt::LeftButton);
    ASSERT_TRUE(line->editing());
    EXPECT_EQ(line->text().toStdString(), maps_.string());
    // Escape gives the typing up; the window stays.
    QTest::keyClicks(line, "/nowhere");
    QTest::keyClick(line, Qt::Key_Escape);
    EXPECT_FALSE(line->editing());
    EXPECT_FALSE(window_->hasEnded());
    EXPECT_EQ(line->path().toStdString(), maps_.string());

    const fs::path deep =
        maps_ / "Sub" / "A folder with a name far too long for the path line" / "Season finals";
    fs::create_directories(deep);
    selectInUpperPane("Alpha.w3x"); // Ctrl+L edits the current pane's line
    QTest::keyClick(upper(), Qt::Key_L, Qt::ControlModifier);
    ASSERT_TRUE(line->editing());
    line->selectAll();
    line->insert(QString::fromStdString(deep.string()));
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_FALSE(line->editing());
    EXPECT_EQ(state_.upperPane.folder, deep.string());
    EXPECT_EQ(line->path().toStdString(), deep.string());
    EXPECT_TRUE(line->shownText().startsWith(QChar(0x2026))) << line->shownText().toStdString();
    EXPECT_TRUE(line->shownText().endsWith("Season finals"));
    EXPECT_EQ(line->toolTip().toStdString(), deep.string());
    EXPECT_EQ(windowSystem_->controlText(IdUpperPathLine), deep.string());
}

TEST_F(FileCommandsWindowTest, GoToOffersTheFoldersVisitedLast) {
    const QPoint sub = inWindow(lower(), "..");
    QTest::mouseClick(window_->windowHandle(), Qt::RightButton, {}, sub);
    QMenu* menu = window_->contextMenu();
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
    menu->close();
    QStringList folders;
    QAction* maps = nullptr;
    for (QAction* action : window_->goToMenu()->actions()) {
        if (action->data().typeId() == QMetaType::QByteArray) {
            folders << action->text();
            if (action->data().toByteArray().toStdString() == maps_.string()) {
                maps = action;
            }
        }
    }
    EXPECT_EQ(folders, (QStringList{QString::fromStdString((maps_ / "Sub").string()),
                                    QString::fromStdString(maps_.string())}));
    ASSERT_NE(maps, nullptr);
    maps->trigger();
    EXPECT_EQ(state_.lowerPane.folder, maps_.string()) << "the pane the menu was opened over";
}

} // namespace
} // namespace tolvane
