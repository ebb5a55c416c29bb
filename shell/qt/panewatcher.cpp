#include "shell/qt/panewatcher.h"

#include "shell/pane_refresh.h"
#include "shell/qt/guarded.h"
#include "shell/qt/mainwindowwidget.h"
#include "shell/qt/panelistview.h"
#include "shell/shell_state.h"

#include <QApplication>
#include <QThread>

namespace tolvane {

PaneWatcher::PaneWatcher(MainWindowWidget& window, WindowSystem& windowSystem, ShellState& state)
    : window_(window), windowSystem_(windowSystem), state_(state),
      watch_(paneWatchOptions(), [this](const std::vector<std::string>& folders) {
          // On the watch's thread: the panes are the window's.
          QMetaObject::invokeMethod(
              this,
              [this, folders] {
                  changed_.insert(folders.begin(), folders.end());
                  relistWhenSettled();
              },
              Qt::QueuedConnection);
      }) {
    retry_.setSingleShot(true);
    retry_.setInterval(250);
    connect(&retry_, &QTimer::timeout, this, &PaneWatcher::relistWhenSettled);
}

void PaneWatcher::followPanes() {
    watch_.watch({state_.upperPane.folder, state_.lowerPane.folder});
}

bool PaneWatcher::settled() const {
    const auto editing = [&](int listView) {
        const PaneListView* view = window_.listView(listView);
        return view != nullptr && view->editingLabel();
    };
    // A message box or dialog run over the window holds an entry's index while it is open.
    return QThread::currentThread()->loopLevel() <= 1 &&
           QApplication::activeModalWidget() == nullptr &&
           QApplication::activePopupWidget() == nullptr && !state_.dragInProgress &&
           !state_.listingInProgress && !editing(IdUpperList) && !editing(IdLowerList);
}

void PaneWatcher::relistWhenSettled() {
    if (changed_.empty() || window_.hasEnded()) {
        return;
    }
    if (!settled()) {
        retry_.start();
        return;
    }
    const std::set<std::string> changed = std::move(changed_);
    changed_.clear();
    for (FolderPane* pane : {&state_.upperPane, &state_.lowerPane}) {
        if (changed.count(pane->folder) != 0) {
            guarded(&window_, [&] { relistPane(Shell{windowSystem_, state_}, *pane); });
        }
    }
    // A folder made again under its old path, or left for the one above it, is watched anew.
    followPanes();
}

} // namespace tolvane
