#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

namespace tolvane {

// Edits the catalogue table's cells in place: the rating in a box of 0 to 5 (0 removes it), the
// tags in a text box one per line, since a tag may hold commas but never a line break. In the
// tags box Enter starts the next tag; Ctrl+Enter, Tab or a click elsewhere saves them, Escape
// gives up. The box is taller than the row, so that several tags show at once.
class CatalogueDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    // The tags box shows at least this many lines.
    static constexpr int TagLines = 5;

    using QStyledItemDelegate::QStyledItemDelegate;

    // Whether a cell is being edited.
    bool editing() const { return !editor_.isNull(); }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;

  signals:
    // The cell's editor is gone, its value saved or not. Sent while the view is still closing
    // it: connect it queued to change the model.
    void editingEnded() const;

  protected:
    bool eventFilter(QObject* object, QEvent* event) override;

  private:
    mutable QPointer<QWidget> editor_; // the open editor, if any
};

} // namespace tolvane
