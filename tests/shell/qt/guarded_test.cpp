#include "platform/error_reason.h"
#include "shell/qt/mainwindowwidget.h"
#include "tests/shell/qt/test_application.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <new>
#include <system_error>

namespace tolvane {
namespace {

// Events of the main window whose command handler throws what it is given.
class ThrowingEvents final : public MainWindowEvents {
  public:
    explicit ThrowingEvents(std::function<void()> fail) : fail_(std::move(fail)) {}

    void onInit() override {}
    void onPaint() override {}
    void onCommand(int) override {
        ++commands;
        fail_();
    }
    void onListKeyDown(int, int) override {}
    void onBeginDrag(int, Point) override {}
    void onEndLabelEdit(int, int, std::optional<std::string>) override {}
    void onItemChanged(int, int, bool) override {}
    void onSetFocus(int) override {}
    void onRightClick(int) override {}
    void onDoubleClick(int) override {}
    void onMouseMove(Point) override {}
    void onLeftButtonUp(Point) override {}
    void onPreviewChoice(bool) override {}
    void onFolderChosen(int, const std::string&) override {}

    int commands = 0;

  private:
    std::function<void()> fail_;
};

// A failure below the window (no memory left, the file system's refusal) reaches the user as a
// warning box with its reason, and the window goes on taking commands.
TEST(GuardedEvents, AFailureBelowTheWindowIsShownWithItsReasonAndTheWindowGoesOn) {
    test::ensureApplication();
    const struct {
        const char* name;
        std::function<void()> fail;
        std::string reason;
    } cases[] = {
        {"no memory", [] { throw std::bad_alloc(); }, errorReason(ENOMEM)},
        {"file system",
         [] {
             throw std::filesystem::filesystem_error(
                 "rename", std::make_error_code(std::errc::permission_denied));
         },
         errorReason(EACCES)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ThrowingEvents events(c.fail);
        MainWindowWidget window;
        window.setEvents(&events);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

        QStringList shown;
        QTimer answer;
        answer.setInterval(5);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown << box->text();
                box->button(QMessageBox::Ok)->click();
            }
        });
        answer.start();
        for (int i = 0; i < 2; ++i) {
            QTest::keyClick(&window, Qt::Key_Escape);
        }

        EXPECT_EQ(events.commands, 2);
        EXPECT_EQ(shown, QStringList(2, QString::fromStdString(c.reason)));
        EXPECT_FALSE(window.hasEnded());
        window.setEvents(nullptr);
    }
}

} // namespace
} // namespace tolvane
