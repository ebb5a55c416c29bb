#include "shell/qt/panelistview.h"

#include "shell/qt/uitext.h"
#include "shell/windowsystem.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QToolTip>
#include <algorithm>

namespace tolvane {

namespace {

// The item data that holds an item's own tooltip.
constexpr int MarkRole = Qt::UserRole + 1;

// The virtual-key code the application knows a key by, or nothing for the keys left to the
// list view itself (arrows, Home, End, type-ahead and so on).
std::optional<int> virtualKeyOf(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Backspace:
        return KeyBackspace;
    case Qt::Key_Insert:
        return KeyInsert;
    case Qt::Key_Delete:
        return KeyDelete;
    case Qt::Key_Menu:
        return KeyApplications;
    case Qt::Key_F2:
        return KeyF2;
    case Qt::Key_F3:
        return KeyF3;
    case Qt::Key_F5:
        return KeyF5;
    default:
        return std::nullopt;
    }
}

} // namespace

PaneListView::PaneListView(int controlId, QWidget* parent)
    : QTreeWidget(parent), controlId_(controlId) {
    setColumnCount(1);
    setHeaderHidden(true);
    header()->setStretchLastSection(false);
    setColumnWidth(0, ColumnWidth);
    // The end of a map's name (its version, its extension) stays in view.
    setTextElideMode(Qt::ElideMiddle);
    setRootIsDecorated(false);
    setIndentation(0);
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setIconSize(QSize(16, 16));
    setSelectionMode(controlId == IdUpperList ? QAbstractItemView::ExtendedSelection
                                              : QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::SelectedClicked);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    // The selection stays visible in the same colours when the list loses the focus.
    QPalette colours = palette();
    colours.setColor(QPalette::Inactive, QPalette::Highlight,
                     colours.color(QPalette::Active, QPalette::Highlight));
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     colours.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(colours);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &PaneListView::reportSelectionChange);
}

void PaneListView::insertEntry(int index, const QString& text, const QIcon& icon) {
    const int count = topLevelItemCount();
    if (index < 0 || index > count) {
        index = count;
    }
    auto* item = new QTreeWidgetItem;
    item->setText(0, text);
    item->setIcon(0, icon);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    quiet_ = true;
    insertTopLevelItem(index, item);
    quiet_ = false;
    reportedRow_ = -1;
    if (selectionMark_ >= index) {
        ++selectionMark_;
    }
}

void PaneListView::removeEntry(int index) {
    if (index < 0 || index >= topLevelItemCount()) {
        return;
    }
    const bool wasSelected = selectedEntry() == index;
    quiet_ = true;
    delete takeTopLevelItem(index);
    if (wasSelected) {
        // The item takes its selection with it; the view would hand it on to a neighbour.
        clearSelection();
    }
    quiet_ = false;
    reportedRow_ = -1;
    if (selectionMark_ == index) {
        selectionMark_ = -1;
    } else if (selectionMark_ > index) {
        --selectionMark_;
    }
}

void PaneListView::removeAllEntries() {
    quiet_ = true;
    clear();
    quiet_ = false;
    selectionMark_ = -1;
    reportedRow_ = -1;
}

void PaneListView::setEntryText(int index, const QString& text) {
    if (QTreeWidgetItem* item = topLevelItem(index)) {
        item->setText(0, text);
    }
}

void PaneListView::setEntryMark(int index, const QString& toolTip) {
    if (QTreeWidgetItem* item = topLevelItem(index)) {
        item->setData(0, MarkRole, toolTip);
    }
}

void PaneListView::selectEntry(int index) {
    if (QTreeWidgetItem* item = topLevelItem(index)) {
        setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect);
    }
}

void PaneListView::ensureEntryVisible(int index) {
    if (QTreeWidgetItem* item = topLevelItem(index)) {
        scrollToItem(item, QAbstractItemView::EnsureVisible);
    }
}

int PaneListView::selectedEntry() const {
    const QModelIndex current = currentIndex();
    if (current.isValid() && selectionModel()->isSelected(current)) {
        return current.row();
    }
    const std::vector<int> rows = selectedEntries();
    return rows.empty() ? -1 : rows.front();
}

std::vector<int> PaneListView::selectedEntries() const {
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows()) {
        rows.push_back(index.row());
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

void PaneListView::editEntryLabel(int index) {
    if (QTreeWidgetItem* item = topLevelItem(index)) {
        setFocus(Qt::OtherFocusReason);
        editItem(item, 0);
    }
}

uint32_t PaneListView::hitTest(QPoint viewportPoint) const {
    if (!viewport()->rect().contains(viewportPoint)) {
        return HitOutside;
    }
    QTreeWidgetItem* item = itemAt(viewportPoint);
    if (item == nullptr) {
        return HitNowhere;
    }
    const QRect itemRect = visualItemRect(item);
    const int iconRight =
        itemRect.left() + iconSize().width() + style()->pixelMetric(QStyle::PM_FocusFrameHMargin);
    return viewportPoint.x() < iconRight ? HitOnItemIcon : HitOnItemLabel;
}

QPoint PaneListView::entryPosition(int index) const {
    if (QTreeWidgetItem* item = topLevelItem(index)) {
        return visualItemRect(item).topLeft();
    }
    return QPoint(0, 0);
}

QPixmap PaneListView::dragPixmap(int index) const {
    QTreeWidgetItem* item = topLevelItem(index);
    if (item == nullptr) {
        return QPixmap();
    }
    const std::vector<int> selected = selectedEntries();
    const bool several =
        selected.size() > 1 && std::find(selected.begin(), selected.end(), index) != selected.end();
    const QString text = several ? uiPluralFormat("%1$s élément", "%1$s éléments", selected.size(),
                                                  static_cast<uint64_t>(selected.size()))
                                 : item->text(0);
    const QFontMetrics metrics(font());
    const int gap = 4;
    const QSize size(16 + gap + metrics.horizontalAdvance(text) + gap,
                     std::max(16, metrics.height()) + 2);
    QPixmap pixmap(size);
    pixmap.fill(palette().color(QPalette::Base));
    QPainter painter(&pixmap);
    item->icon(0).paint(&painter, QRect(0, (size.height() - 16) / 2, 16, 16));
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(QRect(16 + gap, 0, size.width() - 16 - gap, size.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text);
    return pixmap;
}

QString PaneListView::entryToolTip(int index) const {
    QTreeWidgetItem* item = topLevelItem(index);
    if (item == nullptr) {
        return QString();
    }
    // The label's room as the view's style draws it, less the margins it keeps on either side.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualItemRect(item);
    option.text = item->text(0);
    option.icon = item->icon(0);
    option.features |= QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    const QRect textRect = style()->subElementRect(QStyle::SE_ItemViewItemText, &option, this);
    const int margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, &option, this) + 1);
    const bool cut = option.fontMetrics.horizontalAdvance(option.text) > textRect.width() - margins;
    QStringList lines;
    if (cut) {
        lines << option.text;
    }
    if (const QString mark = item->data(0, MarkRole).toString(); !mark.isEmpty()) {
        lines << mark;
    }
    return lines.join(QLatin1Char('\n'));
}

bool PaneListView::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip) {
        return QTreeWidget::viewportEvent(event);
    }
    const auto* help = static_cast<QHelpEvent*>(event);
    QTreeWidgetItem* item = itemAt(help->pos());
    const QString tip = item == nullptr ? QString() : entryToolTip(indexOfTopLevelItem(item));
    if (tip.isEmpty()) {
        QToolTip::hideText();
    } else {
        QToolTip::showText(help->globalPos(), tip, viewport(), visualItemRect(item));
    }
    return true;
}

void PaneListView::keyPressEvent(QKeyEvent* event) {
    if (events_ == nullptr) {
        QTreeWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter while a list view has the focus is the window's OK command.
        events_->onCommand(IdOk);
        return;
    case Qt::Key_Escape:
        event->ignore(); // the window's cancel command
        return;
    default:
        break;
    }
    if (const std::optional<int> keyCode = virtualKeyOf(event->key())) {
        events_->onListKeyDown(controlId_, *keyCode);
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void PaneListView::mousePressEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    QTreeWidgetItem* pressed = itemAt(point);
    const bool onItem = pressed != nullptr;
    if (event->button() == Qt::LeftButton) {
        pressPoint_ = point;
        pressedOnItem_ = onItem;
        dragReported_ = false;
        pendingToggle_ = false;
        if (onItem && (event->modifiers() & Qt::ControlModifier) &&
            selectionMode() == QAbstractItemView::ExtendedSelection && pressed->isSelected()) {
            // Ctrl held over the selection may start a copy of it: it is toggled only at the
            // release.
            pendingToggle_ = true;
            return;
        }
    }
    if (!onItem) {
        // A click on empty space leaves nothing selected.
        clearSelection();
    }
    QTreeWidget::mousePressEvent(event);
}

void PaneListView::mouseMoveEvent(QMouseEvent* event) {
    if (pressedOnItem_ && (event->buttons() & Qt::LeftButton)) {
        // Moving with the button down on an item drags it; it never drags the selection along.
        const QPoint moved = event->position().toPoint() - pressPoint_;
        if (!dragReported_ && moved.manhattanLength() >= QApplication::startDragDistance()) {
            dragReported_ = true;
            setState(QAbstractItemView::NoState);
            if (events_ != nullptr) {
                const QPoint start = toWindowPoint(pressPoint_);
                events_->onBeginDrag(controlId_, Point{start.x(), start.y()});
            }
        }
        return;
    }
    QTreeWidget::mouseMoveEvent(event);
}

void PaneListView::mouseReleaseEvent(QMouseEvent* event) {
    const bool dragged = dragReported_;
    const bool toggle = pendingToggle_;
    if (event->button() == Qt::LeftButton) {
        pressedOnItem_ = false;
        dragReported_ = false;
        pendingToggle_ = false;
    }
    if (dragged) {
        return; // the end of a drag is the main window's
    }
    if (toggle) {
        if (QTreeWidgetItem* item = itemAt(pressPoint_)) {
            selectionModel()->setCurrentIndex(indexFromItem(item), QItemSelectionModel::Toggle |
                                                                       QItemSelectionModel::Rows);
        }
        return;
    }
    QTreeWidget::mouseReleaseEvent(event);
}

void PaneListView::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeWidget::mouseDoubleClickEvent(event);
    if (events_ != nullptr && event->button() == Qt::LeftButton) {
        events_->onDoubleClick(controlId_);
    }
}

void PaneListView::contextMenuEvent(QContextMenuEvent* event) {
    // The menu key arrives as a key; only a right click asks for the menu here.
    if (events_ != nullptr && event->reason() == QContextMenuEvent::Mouse) {
        events_->onRightClick(controlId_);
    }
    event->accept();
}

void PaneListView::focusInEvent(QFocusEvent* event) {
    QTreeWidget::focusInEvent(event);
    if (events_ != nullptr) {
        events_->onSetFocus(controlId_);
    }
}

bool PaneListView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // A click on one of several selected entries selects it alone; it renames nothing.
    if (trigger == SelectedClicked && selectedEntries().size() > 1) {
        return false;
    }
    const bool editing = QTreeWidget::edit(index, trigger, event);
    if (editing) {
        editingRow_ = index.row();
        editedLabel_.reset();
    }
    return editing;
}

void PaneListView::commitData(QWidget* editor) {
    // The edited text is kept for the end of the editing instead of going into the item.
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        editedLabel_ = line->text();
    }
}

void PaneListView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    QTreeWidget::closeEditor(editor, hint);
    const int row = editingRow_;
    std::optional<std::string> newText;
    if (editedLabel_ && hint != QAbstractItemDelegate::RevertModelCache) {
        newText = editedLabel_->toStdString();
    }
    editingRow_ = -1;
    editedLabel_.reset();
    if (events_ != nullptr && row >= 0) {
        events_->onEndLabelEdit(controlId_, row, std::move(newText));
    }
}

// Among several selected entries only the current one is reported, so that a range selected
// with Shift shows the summary of the entry the user went to, and loads no other.
void PaneListView::reportSelectionChange(const QItemSelection& selected,
                                         const QItemSelection& deselected) {
    const QModelIndex current = currentIndex();
    const bool currentSelected = current.isValid() && selectionModel()->isSelected(current);
    for (const QModelIndex& index : selected.indexes()) {
        selectionMark_ = index.row();
    }
    if (currentSelected && selected.contains(current)) {
        selectionMark_ = current.row();
    }
    if (quiet_ || events_ == nullptr) {
        return;
    }
    for (const QModelIndex& index : deselected.indexes()) {
        events_->onItemChanged(controlId_, index.row(), false);
    }
    if (currentSelected && (selected.contains(current) || current.row() != reportedRow_)) {
        reportedRow_ = current.row();
        events_->onItemChanged(controlId_, current.row(), true);
    } else if (!currentSelected && selectionModel()->selectedRows().isEmpty()) {
        reportedRow_ = -1;
    }
}

QPoint PaneListView::toWindowPoint(QPoint viewportPoint) const {
    return viewport()->mapTo(window(), viewportPoint);
}

} // namespace tolvane
