#pragma once

#include "shell/main_window.h"
#include "shell/qt/mainwindowwidget.h"
#include "shell/qt/panelistview.h"
#include "shell/qt/qtwindowsystem.h"
#include "shell/shell_state.h"
#include "tests/shell/qt/test_application.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace tolvane::test {

// The main window offscreen over the real shell logic: openWindow builds the window, its window
// system and the logic over a state, opens the window and waits until it is active;
// closeWindow takes them down in the reverse order (also at the end of each test).
class MainWindowFixture : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ensureApplication(); }

    void TearDown() override { closeWindow(); }

    void openWindow(ShellState& state) {
        window_ = std::make_unique<MainWindowWidget>();
        windowSystem_ = std::make_unique<QtWindowSystem>(*window_);
        logic_ = std::make_unique<MainWindow>(*windowSystem_, state);
        window_->setEvents(logic_.get());
        window_->open();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }

    void closeWindow() {
        if (window_ != nullptr) {
            window_->setEvents(nullptr);
        }
        logic_.reset();
        windowSystem_.reset();
        window_.reset();
    }

    PaneListView* upper() const { return window_->listView(IdUpperList); }
    PaneListView* lower() const { return window_->listView(IdLowerList); }

    // What a control shows, line breaks as "\n".
    QString shown(int controlId) const {
        QWidget* control = window_->control(controlId);
        if (auto* line = qobject_cast<QLineEdit*>(control)) {
            return line->text();
        }
        return qobject_cast<QPlainTextEdit*>(control)->toPlainText();
    }

    // The centre of an item, in its list's viewport.
    static QPoint itemCentre(const PaneListView* list, const QString& text) {
        const QList<QTreeWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
        EXPECT_EQ(found.size(), 1) << text.toStdString();
        return found.isEmpty() ? QPoint() : list->visualItemRect(found.first()).center();
    }

    static void clickItem(PaneListView* list, const QString& text) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, itemCentre(list, text));
    }

    void selectInUpperPane(const QString& name) { clickItem(upper(), name); }

    std::unique_ptr<MainWindowWidget> window_;
    std::unique_ptr<QtWindowSystem> windowSystem_;
    std::unique_ptr<MainWindow> logic_;
};

} // namespace tolvane::test
