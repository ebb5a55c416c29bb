#pragma once

#include "shell/windowsystem.h"

#include <QPalette>
#include <QPointer>
#include <map>
#include <memory>
#include <vector>

class QDialog;
class QLabel;
class QWidget;

namespace tolvane {

class MainWindowWidget;

// The window system over Qt Widgets: the main window's controls by id, its two list views,
// message boxes, the two small dialogs, focus, mouse capture, the drag image and the minimap.
// Texts cross in UTF-8; the multi-line boxes give and take their lines with CR LF.
class QtWindowSystem final : public WindowSystem {
  public:
    explicit QtWindowSystem(MainWindowWidget& window);
    ~QtWindowSystem() override;
    QtWindowSystem(const QtWindowSystem&) = delete;
    QtWindowSystem& operator=(const QtWindowSystem&) = delete;

    void setControlText(int controlId, std::string_view utf8Text) override;
    std::string controlText(int controlId) override;

    void listDeleteAll(int listView) override;
    void listInsertItem(int listView, int index, std::string_view text, int image) override;
    void listDeleteItem(int listView, int index) override;
    void listSetItemText(int listView, int index, std::string_view text) override;
    void listSetItemToolTip(int listView, int index, std::string_view text) override;
    void listSelectItem(int listView, int index) override;
    void listEnsureVisible(int listView, int index) override;
    int listSelectedItem(int listView) override;
    std::vector<int> listSelectedItems(int listView) override;
    int listSelectionMark(int listView) override;
    void listEditLabel(int listView, int index) override;
    uint32_t listHitTest(int listView, Point clientPoint) override;
    Point listItemPosition(int listView, int index) override;

    void setFocus(int controlId) override;

    MessageBoxAnswer messageBox(WindowToken owner, std::string_view text, std::string_view caption,
                                MessageBoxKind kind) override;

    void showContextMenu(Point clientPoint) override;
    Point cursorPosition() override;
    void setBusyCursor(bool busy) override;

    void openNewFolderDialog(std::function<void(const std::string& name)> onValidate) override;
    void openSearchDialog(int initialField, SearchChoices initialChoices,
                          std::function<void(int field, const std::string& text,
                                             SearchChoices choices, WindowToken dialog)>
                              onSearch) override;
    void setMenuCheck(int commandId, bool checked) override;

    void beginDragImage(int listView, int index, Point clientPoint) override;
    void moveDragImage(Point clientPoint) override;
    void endDragImage() override;
    void captureMouse() override;
    void releaseMouse() override;
    bool controlKeyHeld() override;
    void showDropTarget(int controlId, bool shown) override;

    void drawMinimap(const uint8_t* pixels) override;
    void setMinimapDetails(std::span<const StartMarker> markers, std::string_view note) override;
    void setCustomPreview(const uint8_t* pixels, int width, int height,
                          std::string_view note) override;
    void setPreviewChoice(bool customPreview) override;
    void setFactsDetails(std::span<const ShownFact> facts,
                         std::span<const ShownForce> forces) override;

    void setWindowTitle(std::string_view utf8Title) override;
    void showNotice(std::string_view text, bool offersUndo) override;
    void setFolderChoices(const std::vector<std::string>& collection,
                          const std::vector<std::string>& recent) override;
    void editPathLine(int pathLineId) override;

    void endMainWindow() override;

  private:
    QWidget* ownerWidget(WindowToken owner) const;
    void track(QDialog* dialog);

    MainWindowWidget& window_;
    std::unique_ptr<QLabel> dragImage_;
    std::map<int, QPalette> dropTargets_;    // the controls marked as a drop's destination, with
                                             // the palettes they had before
    std::vector<QPointer<QDialog>> dialogs_; // the small dialogs opened so far
    std::map<WindowToken, QPointer<QWidget>> owners_; // search dialogs by their token
    WindowToken nextToken_ = MainWindowToken + 1;
    int busyDepth_ = 0; // nesting of setBusyCursor(true)
};

} // namespace tolvane
