#include "shell/qt/guarded.h"

#include "shell/catalogue_worker.h"
#include "shell/qt/qtext.h"

#include <QMessageBox>
#include <cstdio>

namespace tolvane {

void showFailure(QWidget* owner, const std::exception& error) noexcept {
    try {
        QMessageBox::warning(owner, QStringLiteral("Tolvane"), fromUtf8(workFailureText(error)));
    } catch (const std::exception&) {
        // Not even the box could be shown (no memory left for it): the terminal still hears.
        std::fprintf(stderr, "tolvane: %s\n", error.what());
    }
}

void GuardedEvents::onInit() {
    guarded(&owner_, [&] { events_.onInit(); });
}

void GuardedEvents::onPaint() {
    guarded(&owner_, [&] { events_.onPaint(); });
}

void GuardedEvents::onCommand(int commandId) {
    guarded(&owner_, [&] { events_.onCommand(commandId); });
}

void GuardedEvents::onListKeyDown(int listView, int keyCode) {
    guarded(&owner_, [&] { events_.onListKeyDown(listView, keyCode); });
}

void GuardedEvents::onBeginDrag(int listView, Point clientPoint) {
    guarded(&owner_, [&] { events_.onBeginDrag(listView, clientPoint); });
}

void GuardedEvents::onEndLabelEdit(int listView, int index, std::optional<std::string> newText) {
    guarded(&owner_, [&] { events_.onEndLabelEdit(listView, index, std::move(newText)); });
}

void GuardedEvents::onItemChanged(int listView, int index, bool selected) {
    guarded(&owner_, [&] { events_.onItemChanged(listView, index, selected); });
}

void GuardedEvents::onSetFocus(int listView) {
    guarded(&owner_, [&] { events_.onSetFocus(listView); });
}

void GuardedEvents::onRightClick(int listView) {
    guarded(&owner_, [&] { events_.onRightClick(listView); });
}

void GuardedEvents::onDoubleClick(int listView) {
    guarded(&owner_, [&] { events_.onDoubleClick(listView); });
}

void GuardedEvents::onMouseMove(Point clientPoint) {
    guarded(&owner_, [&] { events_.onMouseMove(clientPoint); });
}

void GuardedEvents::onLeftButtonUp(Point clientPoint) {
    guarded(&owner_, [&] { events_.onLeftButtonUp(clientPoint); });
}

void GuardedEvents::onPreviewChoice(bool customPreview) {
    guarded(&owner_, [&] { events_.onPreviewChoice(customPreview); });
}

void GuardedEvents::onFolderChosen(int listView, const std::string& folder) {
    guarded(&owner_, [&] { events_.onFolderChosen(listView, folder); });
}

} // namespace tolvane
