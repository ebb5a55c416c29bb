#include "shell/qt/cataloguedelegate.h"

#include "presentation/catalogue_view.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <algorithm>

namespace tolvane {
namespace {

// The highest rating.
constexpr int MostStars = 5;

CatalogueColumn columnOf(const QModelIndex& index) {
    return static_cast<CatalogueColumn>(index.column());
}

} // namespace

QWidget* CatalogueDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
    QWidget* editor = nullptr;
    switch (columnOf(index)) {
    case CatalogueColumn::Rating: {
        auto* stars = new QSpinBox(parent);
        stars->setRange(0, MostStars);
        stars->setFrame(false);
        editor = stars;
        break;
    }
    case CatalogueColumn::Tags: {
        auto* tags = new QPlainTextEdit(parent);
        tags->setTabChangesFocus(true);
        tags->setLineWrapMode(QPlainTextEdit::NoWrap);
        editor = tags;
        break;
    }
    default:
        editor = QStyledItemDelegate::createEditor(parent, option, index);
        break;
    }
    editor_ = editor;
    return editor;
}

void CatalogueDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* tags = qobject_cast<QPlainTextEdit*>(editor)) {
        tags->setPlainText(index.data(Qt::EditRole).toString());
        tags->selectAll();
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void CatalogueDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                     const QModelIndex& index) const {
    if (auto* tags = qobject_cast<QPlainTextEdit*>(editor)) {
        model->setData(index, tags->toPlainText(), Qt::EditRole);
        return;
    }
    if (auto* stars = qobject_cast<QSpinBox*>(editor)) {
        stars->interpretText();
        model->setData(index, stars->value(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

void CatalogueDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                             const QModelIndex& index) const {
    auto* tags = qobject_cast<QPlainTextEdit*>(editor);
    if (tags == nullptr) {
        QStyledItemDelegate::updateEditorGeometry(editor, option, index);
        return;
    }
    // Taller than the row, below it, or above it where the view ends first.
    QRect place = option.rect;
    const int margins =
        2 * tags->frameWidth() + static_cast<int>(2 * tags->document()->documentMargin());
    place.setHeight(
        std::max(place.height(), tags->fontMetrics().lineSpacing() * TagLines + margins));
    const QWidget* viewport = editor->parentWidget();
    if (viewport != nullptr && place.bottom() > viewport->height()) {
        place.moveBottom(std::max(option.rect.bottom(), viewport->height() - 1));
    }
    editor->setGeometry(place);
}

void CatalogueDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
    QStyledItemDelegate::destroyEditor(editor, index);
    if (editor == editor_) {
        editor_.clear();
        emit editingEnded();
    }
}

bool CatalogueDelegate::eventFilter(QObject* object, QEvent* event) {
    auto* tags = qobject_cast<QPlainTextEdit*>(object);
    if (tags != nullptr && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & Qt::ControlModifier)) {
            emit commitData(tags);
            emit closeEditor(tags, QAbstractItemDelegate::SubmitModelCache);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace tolvane
