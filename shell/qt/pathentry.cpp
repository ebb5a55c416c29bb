#include "shell/qt/pathentry.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QContextMenuEvent>
#include <QFileSystemModel>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace tolvane {

PathEntry::PathEntry(QWidget* parent) : QLineEdit(parent) {
    setReadOnly(true);
    setFrame(false);
    setAlignment(Qt::AlignLeft);
    setFocusPolicy(Qt::ClickFocus);
    setTextMargins(0, 0, 0, 0);
    editingBase_ = palette().brush(QPalette::Base);
    setBase(Qt::transparent);
    connect(this, &QLineEdit::returnPressed, this, [this] {
        if (editing_) {
            const QString typed = text();
            stopEditing();
            emit folderTyped(typed);
        }
    });
}

void PathEntry::setPath(const QString& path) {
    path_ = path;
    if (!editing_) {
        showPath();
    }
}

void PathEntry::showPath() {
    const int room = contentsRect().width() - 2 * fontMetrics().averageCharWidth() / 2;
    const QString shown = fontMetrics().elidedText(path_, Qt::ElideLeft, std::max(room, 0));
    setText(shown);
    setCursorPosition(0);
    setToolTip(shown == path_ ? QString() : path_);
}

void PathEntry::startEditing() {
    if (!editing_) {
        editing_ = true;
        if (completer_ == nullptr) {
            auto* folders = new QFileSystemModel(this);
            folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
            folders->setRootPath(QString());
            completer_ = new QCompleter(folders, this);
            completer_->setCompletionMode(QCompleter::PopupCompletion);
            // A read-only line completes nothing: it stays set once made.
            setCompleter(completer_);
        }
        setReadOnly(false);
        setFrame(true);
        setBase(editingBase_);
        setToolTip(QString());
        setText(path_);
    }
    setFocus(Qt::ShortcutFocusReason);
    selectAll();
}

void PathEntry::stopEditing() {
    if (!editing_) {
        return;
    }
    editing_ = false;
    setReadOnly(true);
    setFrame(false);
    setBase(Qt::transparent);
    showPath();
}

void PathEntry::setBase(const QBrush& brush) {
    QPalette colours = palette();
    colours.setBrush(QPalette::Base, brush);
    setPalette(colours);
}

void PathEntry::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    if (!editing_) {
        showPath();
    }
}

void PathEntry::mousePressEvent(QMouseEvent* event) {
    if (!editing_ && event->button() == Qt::LeftButton) {
        startEditing();
        return;
    }
    QLineEdit::mousePressEvent(event);
}

void PathEntry::keyPressEvent(QKeyEvent* event) {
    if (editing_ && event->key() == Qt::Key_Escape) {
        // Gives up the typing; it never reaches the window, where Escape may close it.
        stopEditing();
        event->accept();
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    QLineEdit::keyPressEvent(event);
    if (enter) {
        // The typed folder is all Enter does: the window would take it as its own command,
        // entering the folder selected in the pane just listed.
        event->accept();
    }
}

void PathEntry::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // The completion's list takes the focus for a while; anything else ends the typing.
    const bool completing = completer_ != nullptr && completer_->popup()->isVisible();
    if (event->reason() != Qt::PopupFocusReason && !completing) {
        stopEditing();
    }
}

void PathEntry::contextMenuEvent(QContextMenuEvent* event) {
    if (editing_) {
        QLineEdit::contextMenuEvent(event);
        return;
    }
    event->accept();
    emit menuRequested();
}

} // namespace tolvane
