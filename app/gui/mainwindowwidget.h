#pragma once

#include <QIcon>
#include <QImage>
#include <QWidget>
#include <array>
#include <cstdint>
#include <map>

class QMenu;

namespace tolvane {

class MainWindowEvents;
class PaneListView;

// The main window (dialog 101): a fixed-size window with the two folder panes, the map's texts,
// the minimap, the comment box and its save button, laid out from the dialog template in its
// control order. It paints the minimap and turns the window's own input (Enter, Escape, the
// close box, the save button, the context menu, mouse moves and releases during a drag) into
// MainWindowEvents calls; the list views report their notifications themselves.
class MainWindowWidget : public QWidget {
    Q_OBJECT

  public:
    explicit MainWindowWidget(QWidget* parent = nullptr);

    void setEvents(MainWindowEvents* events);
    MainWindowEvents* events() const { return events_; }

    // Initialises the window through the events, then shows it centred on the screen, in the
    // foreground, with the focus on the upper pane.
    void open();
    // Ends the window: it closes and `ended` is emitted.
    void end();
    bool hasEnded() const { return ended_; }

    // The control with the given id, or nullptr.
    QWidget* control(int controlId) const;
    PaneListView* listView(int controlId) const;
    QMenu* contextMenu() const { return contextMenu_; }
    // Images of the shared image list (ListImage).
    const QIcon& listImage(int image) const;

    // Gives the focus to a control; a list view that cannot take it now (the window is not
    // active) still reports it, so the current pane follows at once.
    void focusControl(int controlId);

    // Keeps a copy of the 256 x 256 minimap pixels (blue, green, red, reserved) and shows them.
    void setMinimap(const uint8_t* pixels);
    const QImage& minimap() const { return minimap_; }

    // Keeps a copy of the map's custom preview (red, green, blue, alpha; null for none), fitted
    // into the preview area, and shows the minimap again. While there is one, a hint on the area
    // says so, and a click on the area or F4 switches between the two.
    void setCustomPreview(const uint8_t* pixels, int width, int height);
    bool showingCustomPreview() const { return showingCustom_; }
    // The hint drawn over the preview area; empty without a custom preview.
    QString previewHint() const;
    // Switches the preview area between the minimap and the custom preview, if there is one.
    void switchPreview();

  signals:
    void ended();
    // The user asked for the catalogue window (its menu entry or Ctrl+K).
    void catalogueRequested();
    // The user asked for the game's dialog (its menu entry).
    void gameSettingsRequested();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void createControls();
    void createContextMenu();
    void addControl(int controlId, QWidget* widget);
    void sendCommand(int commandId);

    MainWindowEvents* events_ = nullptr;
    std::map<int, QWidget*> controls_;
    QMenu* contextMenu_ = nullptr;
    std::array<QIcon, 2> listImages_;
    QImage minimap_;
    QImage customPreview_;       // fitted into the preview area; null when the map has none
    bool showingCustom_ = false; // the preview area shows customPreview_
    bool closing_ = false;       // inside closeEvent
    bool ended_ = false;
};

} // namespace tolvane
