#pragma once

#include <QAbstractItemDelegate>
#include <QPoint>
#include <QString>
#include <QTreeWidget>
#include <cstdint>
#include <optional>
#include <vector>

class QIcon;
class QItemSelection;
class QPixmap;

namespace tolvane {

class MainWindowEvents;

// One of the two folder panes' list views: a report view with one column (235 pixels, wider in a
// wider window) and no header, a label too long for it cut in its middle and shown whole
// in its tooltip, a selection that stays visible without the focus (in the upper pane several
// entries, with Ctrl and Shift, by mouse and keyboard; one in the lower pane), labels editable in
// place (a click on the selected label; F2 goes through the application). It reports what the user
// does as the main window's list notifications: keys, selection changes, focus, right click, double
// click, the start of a drag and the end of label editing. An edited label is not taken by the
// list itself: the application sets the item's text when the rename succeeds.
//
// Items are changed only through the entry operations below, which raise no notification of
// their own except selectEntry, which reports the selection change before it returns.
class PaneListView : public QTreeWidget {
    Q_OBJECT

  public:
    static constexpr int ColumnWidth = 235;

    PaneListView(int controlId, QWidget* parent);

    int controlId() const { return controlId_; }
    void setEvents(MainWindowEvents* events) { events_ = events; }

    void insertEntry(int index, const QString& text, const QIcon& icon);
    void removeEntry(int index);
    void removeAllEntries();
    void setEntryText(int index, const QString& text);
    // The item's own tooltip (why it is marked), shown under its label's; empty for none.
    void setEntryMark(int index, const QString& toolTip);
    // Selects and focuses the item; an index outside the list does nothing.
    void selectEntry(int index);
    void ensureEntryVisible(int index);
    // The current item when it is selected, else the first selected one, or -1.
    int selectedEntry() const;
    // Every selected item, in the list's order.
    std::vector<int> selectedEntries() const;
    // The item that last took the selection, or -1.
    int selectionMark() const { return selectionMark_; }
    void editEntryLabel(int index);
    // Whether an item's label editor is open.
    bool editingLabel() const { return editingRow_ >= 0; }
    // ListHitFlags of a point in the viewport's coordinates.
    uint32_t hitTest(QPoint viewportPoint) const;
    // Top-left corner of the item in the viewport's coordinates (the viewport's corner for an
    // index outside the list).
    QPoint entryPosition(int index) const;
    // The picture that follows the cursor while the item is dragged: its image and its label,
    // or how many entries go when it is one of several selected.
    QPixmap dragPixmap(int index) const;
    // The item's tooltip: its whole label when the view shows it cut, then its own tooltip
    // (setEntryMark) on the next line; empty when it has neither.
    QString entryToolTip(int index) const;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

  private:
    void reportSelectionChange(const QItemSelection& selected, const QItemSelection& deselected);
    QPoint toWindowPoint(QPoint viewportPoint) const;

    const int controlId_;
    MainWindowEvents* events_ = nullptr;
    bool quiet_ = false;         // the entry operations are changing the items: no notification
    int selectionMark_ = -1;     // the item that last took the selection
    int reportedRow_ = -1;       // the current item last reported as selected
    QPoint pressPoint_;          // where the left button went down, in viewport coordinates
    bool pressedOnItem_ = false; // the left button went down on an item and is still down
    bool dragReported_ = false;  // the drag of the pressed item has been reported
    int editingRow_ = -1;        // the item whose label is being edited
    std::optional<QString> editedLabel_; // the label editor's text once it commits
    // A Ctrl press on a selected item: toggled off at the release unless it starts a drag (a
    // copy of the selection).
    bool pendingToggle_ = false;
};

} // namespace tolvane
