#pragma once

#include "shell/windowsystem.h"

#include <exception>
#include <optional>
#include <string>
#include <utility>

class QWidget;

namespace tolvane {

// No exception crosses Qt's event handling: each slot and event handler that calls code that
// can throw (the catalogue, the file system, an allocation) runs it through guarded. What the
// work had done stays done, the rest stays as it was, and the user is told why.

// Tells the user why work failed, in a warning box owned by owner (none: a window of its own).
void showFailure(QWidget* owner, const std::exception& error) noexcept;

// Runs work; an exception that leaves it is shown by showFailure.
template <typename Work> void guarded(QWidget* owner, Work&& work) noexcept {
    try {
        std::forward<Work>(work)();
    } catch (const std::exception& error) {
        showFailure(owner, error);
    }
}

// The main window's events as the window system delivers them: each goes on to the events
// given, through guarded, with the main window as the owner of the failure's box.
class GuardedEvents final : public MainWindowEvents {
  public:
    GuardedEvents(MainWindowEvents& events, QWidget& owner) : events_(events), owner_(owner) {}

    void onInit() override;
    void onPaint() override;
    void onCommand(int commandId) override;
    void onListKeyDown(int listView, int keyCode) override;
    void onBeginDrag(int listView, Point clientPoint) override;
    void onEndLabelEdit(int listView, int index, std::optional<std::string> newText) override;
    void onItemChanged(int listView, int index, bool selected) override;
    void onSetFocus(int listView) override;
    void onRightClick(int listView) override;
    void onDoubleClick(int listView) override;
    void onMouseMove(Point clientPoint) override;
    void onLeftButtonUp(Point clientPoint) override;
    void onPreviewChoice(bool customPreview) override;
    void onFolderChosen(int listView, const std::string& folder) override;

  private:
    MainWindowEvents& events_;
    QWidget& owner_;
};

} // namespace tolvane
