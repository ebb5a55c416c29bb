#pragma once

#include "shell/folder_watch.h"

#include <QObject>
#include <QTimer>
#include <set>
#include <string>

namespace tolvane {

class MainWindowWidget;
class WindowSystem;
struct ShellState;

// Keeps the two panes current with their folders on disk: a pane whose folder changes is listed
// again where it stands (relistPane), without the focus moving. A change that comes while the
// user is in the middle of something the panes' entries must hold still for (a label being
// edited, a drag, a question or dialog open over the window) waits until it is over.
class PaneWatcher : public QObject {
    Q_OBJECT

  public:
    PaneWatcher(MainWindowWidget& window, WindowSystem& windowSystem, ShellState& state);

    // Watches the folders the panes show now; call it after each listing.
    void followPanes();

  private:
    void relistWhenSettled();
    bool settled() const;

    MainWindowWidget& window_;
    WindowSystem& windowSystem_;
    ShellState& state_;
    std::set<std::string> changed_; // folders changed on disk, their panes not listed again yet
    QTimer retry_;                  // looks again while the user is in the middle of something
    // Last, so that its thread stops before what it reaches goes.
    FolderWatch watch_;
};

} // namespace tolvane
