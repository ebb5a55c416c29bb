#pragma once

#include "shell/shell_state.h"

namespace tolvane {

// The main window's logic: sets the window up and turns each event the window system reports
// into one of the shell's operations. Commands, list-view notifications and keys are dispatched
// by the tables in main_window.cpp; keys and menu commands act on the current pane, which is
// the pane whose list view last took the focus or was last listed.
class MainWindow : public MainWindowEvents {
  public:
    MainWindow(WindowSystem& window, ShellState& state);

    // Reads the listing choices of the settings file (and checks their menu items), lists the
    // upper pane, then the lower pane, from the current directory, sets the preview choice and
    // the Escape key's kept in the settings file, shows the empty summary and gives the upper
    // pane's list view the focus; then, when the start resumes the last session, the lower
    // pane's folder and the upper pane's entry of that time are shown again.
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
    // Keeps the choice in the settings file for the next run.
    void onPreviewChoice(bool customPreview) override;
    void onFolderChosen(int listView, const std::string& folder) override;

  private:
    Shell shell() { return Shell{window_, state_}; }
    // Loads the summary of the upper pane's entry at index: a folder shows the empty summary.
    void showSummaryOf(int index);
    void refresh();
    // Ends the main window: the comment box kept, where the user was stored for the next start.
    void close();
    // The search dialog; with "sous-dossiers aussi" checked, its search walks the folders below
    // the upper pane's too.
    void openSearchDialog();
    // Keeps the listing choices just changed in the settings file, checks their menu items and
    // lists both panes again with the same entries selected where they are still listed.
    void applyListingChoices();
    // The context menu at the top-left corner of the current pane's selected item (at the
    // cursor when nothing is selected).
    void showContextMenuAtSelection();

    WindowSystem& window_;
    ShellState& state_;
};

} // namespace tolvane
