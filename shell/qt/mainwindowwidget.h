#pragma once

#include "shell/windowsystem.h"

#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QRect>
#include <QWidget>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QGroupBox;
class QLabel;
class QMenu;
class QPlainTextEdit;

namespace tolvane {

class GuardedEvents;
class MainWindowEvents;
class NoticeBar;
class PaneListView;
class PathEntry;
class PreviewArea;

// The main window: the two folder panes, the map's texts, the preview area, the comment box
// and its save button, placed as layOutMainWindow (main_window_layout.h) says for the window's
// size and texts: at the smallest size where the base layout puts them, and in a larger window
// with its extra room given to the panes, the preview (in whole multiples of its 256 pixels),
// the comment box and the texts. The window turns its own input (Enter, Escape, the close box, the
// save button, the context menu, mouse moves and releases during a drag) into MainWindowEvents
// calls; the list views and the preview area report theirs themselves.
class MainWindowWidget : public QWidget {
    Q_OBJECT

  public:
    explicit MainWindowWidget(QWidget* parent = nullptr);
    ~MainWindowWidget() override;

    // The events the window and its list views raise; each reaches them through GuardedEvents,
    // so that a failure below is shown rather than let out into Qt's event handling.
    void setEvents(MainWindowEvents* events);

    // The settings file that keeps the window's size, position and maximised state from one run
    // to the next (none when empty, the default).
    void setPlacementFile(const std::string& settingsPath) { placementFile_ = settingsPath; }

    // Initialises the window through the events, then shows it in the foreground with the focus
    // on the upper pane: where and as large as the placement file says when that still fits on
    // a screen, else at its smallest size centred on the screen.
    void open();
    // Ends the window: its placement is stored in the placement file, it closes and `ended` is
    // emitted.
    void end();
    bool hasEnded() const { return ended_; }

    // The control with the given id, or nullptr.
    QWidget* control(int controlId) const;
    PaneListView* listView(int controlId) const;
    QMenu* contextMenu() const { return contextMenu_; }
    // Shows a check item of the menu (CmdSortNumbers, CmdHideDotEntries) checked or not.
    void setMenuCheck(int commandId, bool checked);
    // The menu's item for a command, or null.
    QAction* menuAction(int commandId) const;
    // The context menu's "Aller à": the collection's folders, then those visited last.
    QMenu* goToMenu() const { return goToMenu_; }
    // A pane's path line (IdUpperPathLine, IdLowerPathLine), or nullptr.
    PathEntry* pathEntry(int controlId) const;
    NoticeBar* noticeBar() const { return notice_; }

    // The notice at the foot of the window, with "Annuler" when offersUndo.
    void showNotice(const QString& text, bool offersUndo);
    // Fills "Aller à"; full paths as the file system has them.
    void setFolderChoices(const std::vector<std::string>& collection,
                          const std::vector<std::string>& recent);
    // Images of the shared image list (ListImage).
    const QIcon& listImage(int image) const;

    // Whether Ctrl is held: as the button's release being handled says, else as the keyboard
    // is now.
    bool controlHeld() const {
        return ((releaseModifiers_ | QGuiApplication::queryKeyboardModifiers()) &
                Qt::ControlModifier) != 0;
    }

    // Gives the focus to a control; a list view that cannot take it now (the window is not
    // active) still reports it, so the current pane follows at once.
    void focusControl(int controlId);

    // Keeps a copy of the 256 x 256 minimap pixels (blue, green, red, reserved) and shows them.
    void setMinimap(const uint8_t* pixels);
    const QImage& minimap() const;
    // What is shown over the minimap until the next call: the start markers and the note saying
    // why the minimap is empty (empty when it is not).
    void setMinimapDetails(std::vector<StartMarker> markers, const QString& note);

    // Keeps a copy of the map's custom preview (red, green, blue, alpha), or takes the note
    // saying why it cannot be shown (null pixels); null pixels and no note for a map without
    // one. While there is one, the caption under the preview area says so, and a click on the
    // area or its caption, or F4, switches between the two. The choice holds for the next maps
    // that have a custom preview; the others show their minimap.
    void setCustomPreview(const uint8_t* pixels, int width, int height, const QString& note);
    // Sets the choice without reporting it.
    void setPreviewChoice(bool customPreview);
    bool customPreviewChosen() const;
    bool showingCustomPreview() const;
    // The caption under the preview area; empty without a custom preview.
    QString previewHint() const;
    // The note shown over the preview area: why the picture shown is empty; empty when it is
    // not.
    QString previewNote() const;
    // Switches the preview area between the minimap and the custom preview, if there is one,
    // and reports the new choice to the events.
    void switchPreview();

    // Where the picture is shown, and the caption row under it. The picture is 256 x 256 times
    // previewScale(), a whole number that grows with the window, its top-left corner at
    // (MinimapLeft, MinimapTop) in the smallest window.
    QRect previewRect() const { return previewRect_; }
    QRect captionRect() const { return captionRect_; }
    int previewScale() const { return previewScale_; }

  signals:
    void ended();
    // The user asked for the catalogue window (its menu entry or Ctrl+K).
    void catalogueRequested();
    // The user asked for the game's dialog (its menu entry).
    void gameSettingsRequested();

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void createControls();
    void createContextMenu();
    void addControl(int controlId, QWidget* widget);
    QPlainTextEdit* textBox(int controlId) const;
    // Places every control for the window's present size and the texts they show.
    void layoutControls();
    void placeWindow();
    void storePlacement() const;
    void sendCommand(int commandId);

    // The pane of a path line's list view.
    int listOfPathLine(int pathLineId) const;

    std::unique_ptr<GuardedEvents> guardedEvents_;
    MainWindowEvents* events_ = nullptr; // guardedEvents_, or none
    std::map<int, QWidget*> controls_;
    QMenu* contextMenu_ = nullptr;
    QMenu* goToMenu_ = nullptr;
    NoticeBar* notice_ = nullptr;
    std::array<QIcon, 4> listImages_;
    std::array<QGroupBox*, 3> frames_{}; // around the preview, the summary, the loading texts
    QLabel* commentLabel_ = nullptr;
    std::string placementFile_;
    int previewScale_ = 1;
    QRect previewRect_;
    QRect captionRect_;
    PreviewArea* previewArea_ = nullptr;
    Qt::KeyboardModifiers releaseModifiers_; // those of the release being handled
    bool closing_ = false;                   // inside closeEvent
    bool ended_ = false;
};

} // namespace tolvane
