#include "shell/qt/qtwindowsystem.h"

#include "shell/qt/factstooltip.h"
#include "shell/qt/guarded.h"
#include "shell/qt/mainwindowwidget.h"
#include "shell/qt/newfolderdialog.h"
#include "shell/qt/noticebar.h"
#include "shell/qt/panelistview.h"
#include "shell/qt/pathentry.h"
#include "shell/qt/qtext.h"
#include "shell/qt/searchdialog.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextDocument>

namespace tolvane {

namespace {

QPoint toQPoint(Point point) {
    return QPoint(point.x, point.y);
}

Point toPoint(QPoint point) {
    return Point{point.x(), point.y()};
}

// The text of a multi-line box with its lines separated by CR LF.
QString multiLineText(const QPlainTextEdit& box) {
    QString text = box.document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    text.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    return text;
}

} // namespace

QtWindowSystem::QtWindowSystem(MainWindowWidget& window) : window_(window) {}

QtWindowSystem::~QtWindowSystem() {
    endDragImage();
    for (const QPointer<QDialog>& dialog : dialogs_) {
        delete dialog.data();
    }
    if (busyDepth_ > 0) {
        QGuiApplication::restoreOverrideCursor();
    }
}

void QtWindowSystem::setControlText(int controlId, std::string_view utf8Text) {
    QWidget* control = window_.control(controlId);
    QString text = fromUtf8(utf8Text);
    if (auto* path = qobject_cast<PathEntry*>(control)) {
        path->setPath(text);
    } else if (auto* line = qobject_cast<QLineEdit*>(control)) {
        line->setText(text);
        line->setCursorPosition(0); // show the start of a text too long for the line
    } else if (auto* box = qobject_cast<QPlainTextEdit*>(control)) {
        box->setPlainText(text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }
}

std::string QtWindowSystem::controlText(int controlId) {
    QWidget* control = window_.control(controlId);
    if (auto* path = qobject_cast<PathEntry*>(control)) {
        return path->path().toStdString();
    }
    if (auto* line = qobject_cast<QLineEdit*>(control)) {
        return line->text().toStdString();
    }
    if (auto* box = qobject_cast<QPlainTextEdit*>(control)) {
        return multiLineText(*box).toStdString();
    }
    return std::string();
}

void QtWindowSystem::listDeleteAll(int listView) {
    if (PaneListView* view = window_.listView(listView)) {
        view->removeAllEntries();
    }
}

void QtWindowSystem::listInsertItem(int listView, int index, std::string_view text, int image) {
    if (PaneListView* view = window_.listView(listView)) {
        view->insertEntry(index, fromUtf8(text), window_.listImage(image));
    }
}

void QtWindowSystem::listDeleteItem(int listView, int index) {
    if (PaneListView* view = window_.listView(listView)) {
        view->removeEntry(index);
    }
}

void QtWindowSystem::listSetItemText(int listView, int index, std::string_view text) {
    if (PaneListView* view = window_.listView(listView)) {
        view->setEntryText(index, fromUtf8(text));
    }
}

void QtWindowSystem::listSetItemToolTip(int listView, int index, std::string_view text) {
    if (PaneListView* view = window_.listView(listView)) {
        view->setEntryMark(index, fromUtf8(text));
    }
}

void QtWindowSystem::listSelectItem(int listView, int index) {
    if (PaneListView* view = window_.listView(listView)) {
        view->selectEntry(index);
    }
}

void QtWindowSystem::listEnsureVisible(int listView, int index) {
    if (PaneListView* view = window_.listView(listView)) {
        view->ensureEntryVisible(index);
    }
}

int QtWindowSystem::listSelectedItem(int listView) {
    const PaneListView* view = window_.listView(listView);
    return view != nullptr ? view->selectedEntry() : -1;
}

std::vector<int> QtWindowSystem::listSelectedItems(int listView) {
    const PaneListView* view = window_.listView(listView);
    return view != nullptr ? view->selectedEntries() : std::vector<int>();
}

int QtWindowSystem::listSelectionMark(int listView) {
    const PaneListView* view = window_.listView(listView);
    return view != nullptr ? view->selectionMark() : -1;
}

void QtWindowSystem::listEditLabel(int listView, int index) {
    if (PaneListView* view = window_.listView(listView)) {
        view->editEntryLabel(index);
    }
}

uint32_t QtWindowSystem::listHitTest(int listView, Point clientPoint) {
    const PaneListView* view = window_.listView(listView);
    if (view == nullptr) {
        return HitOutside;
    }
    return view->hitTest(view->viewport()->mapFrom(&window_, toQPoint(clientPoint)));
}

Point QtWindowSystem::listItemPosition(int listView, int index) {
    const PaneListView* view = window_.listView(listView);
    if (view == nullptr) {
        return Point{};
    }
    return toPoint(view->viewport()->mapTo(&window_, view->entryPosition(index)));
}

void QtWindowSystem::setFocus(int controlId) {
    window_.focusControl(controlId);
}

MessageBoxAnswer QtWindowSystem::messageBox(WindowToken owner, std::string_view text,
                                            std::string_view caption, MessageBoxKind kind) {
    const bool question = kind == MessageBoxKind::YesNoQuestion;
    QMessageBox box(question ? QMessageBox::Question : QMessageBox::Warning, fromUtf8(caption),
                    fromUtf8(text), question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok,
                    ownerWidget(owner));
    box.setWindowModality(Qt::WindowModal);
    const int answer = box.exec();
    if (!question) {
        return MessageBoxAnswer::Ok;
    }
    return answer == QMessageBox::Yes ? MessageBoxAnswer::Yes : MessageBoxAnswer::No;
}

void QtWindowSystem::showContextMenu(Point clientPoint) {
    window_.contextMenu()->popup(window_.mapToGlobal(toQPoint(clientPoint)));
}

Point QtWindowSystem::cursorPosition() {
    return toPoint(window_.mapFromGlobal(QCursor::pos()));
}

void QtWindowSystem::setBusyCursor(bool busy) {
    if (busy) {
        if (busyDepth_++ == 0) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        }
    } else if (busyDepth_ > 0 && --busyDepth_ == 0) {
        QGuiApplication::restoreOverrideCursor();
    }
}

void QtWindowSystem::openNewFolderDialog(std::function<void(const std::string& name)> onValidate) {
    auto* dialog = new NewFolderDialog;
    QObject::connect(dialog, &NewFolderDialog::validated, dialog,
                     [this, onValidate = std::move(onValidate)](const QString& name) {
                         if (!window_.hasEnded()) {
                             guarded(&window_, [&] { onValidate(name.toStdString()); });
                         }
                     });
    track(dialog);
}

void QtWindowSystem::openSearchDialog(int initialField, SearchChoices initialChoices,
                                      std::function<void(int field, const std::string& text,
                                                         SearchChoices choices, WindowToken dialog)>
                                          onSearch) {
    const WindowToken token = nextToken_++;
    auto* dialog = new SearchDialog(initialField, initialChoices);
    owners_[token] = dialog;
    QObject::connect(
        dialog, &SearchDialog::searchRequested, dialog,
        [this, token, dialog, onSearch = std::move(onSearch)](int field, const QString& text) {
            if (window_.hasEnded()) {
                return;
            }
            guarded(ownerWidget(token),
                    [&] { onSearch(field, text.toStdString(), dialog->choices(), token); });
        });
    track(dialog);
}

void QtWindowSystem::setMenuCheck(int commandId, bool checked) {
    window_.setMenuCheck(commandId, checked);
}

void QtWindowSystem::track(QDialog* dialog) {
    // Without an owner: the main window stays usable, and another dialog can open over this one.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    std::erase_if(dialogs_, [](const QPointer<QDialog>& open) { return open.isNull(); });
    dialogs_.push_back(dialog);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void QtWindowSystem::beginDragImage(int listView, int index, Point clientPoint) {
    const PaneListView* view = window_.listView(listView);
    if (view == nullptr) {
        return;
    }
    // A small window of its own, so that the picture can travel over the whole screen.
    dragImage_ = std::make_unique<QLabel>(nullptr, Qt::ToolTip | Qt::FramelessWindowHint |
                                                       Qt::WindowTransparentForInput |
                                                       Qt::WindowDoesNotAcceptFocus);
    dragImage_->setAttribute(Qt::WA_ShowWithoutActivating);
    dragImage_->setAttribute(Qt::WA_TransparentForMouseEvents);
    dragImage_->setPixmap(view->dragPixmap(index));
    dragImage_->adjustSize();
    moveDragImage(clientPoint);
    dragImage_->show();
}

void QtWindowSystem::moveDragImage(Point clientPoint) {
    if (dragImage_ != nullptr) {
        dragImage_->move(window_.mapToGlobal(toQPoint(clientPoint)));
    }
}

void QtWindowSystem::endDragImage() {
    dragImage_.reset();
}

void QtWindowSystem::captureMouse() {
    window_.grabMouse();
}

void QtWindowSystem::releaseMouse() {
    window_.releaseMouse();
}

bool QtWindowSystem::controlKeyHeld() {
    return window_.controlHeld();
}

void QtWindowSystem::showNotice(std::string_view text, bool offersUndo) {
    window_.showNotice(fromUtf8(text), offersUndo);
}

void QtWindowSystem::setFolderChoices(const std::vector<std::string>& collection,
                                      const std::vector<std::string>& recent) {
    window_.setFolderChoices(collection, recent);
}

void QtWindowSystem::editPathLine(int pathLineId) {
    if (PathEntry* line = window_.pathEntry(pathLineId)) {
        line->startEditing();
    }
}

void QtWindowSystem::showDropTarget(int controlId, bool shown) {
    QWidget* control = window_.control(controlId);
    const auto marked = dropTargets_.find(controlId);
    if (control == nullptr || shown == (marked != dropTargets_.end())) {
        return;
    }
    if (!shown) {
        control->setPalette(marked->second);
        dropTargets_.erase(marked);
        return;
    }
    // Drawn as a selection is: the destination stands out whatever the theme.
    dropTargets_.emplace(controlId, control->palette());
    QPalette colours = control->palette();
    colours.setBrush(QPalette::Base, colours.brush(QPalette::Active, QPalette::Highlight));
    colours.setBrush(QPalette::Text, colours.brush(QPalette::Active, QPalette::HighlightedText));
    control->setPalette(colours);
}

void QtWindowSystem::drawMinimap(const uint8_t* pixels) {
    window_.setMinimap(pixels);
}

void QtWindowSystem::setMinimapDetails(std::span<const StartMarker> markers,
                                       std::string_view note) {
    window_.setMinimapDetails(std::vector<StartMarker>(markers.begin(), markers.end()),
                              fromUtf8(note));
}

void QtWindowSystem::setCustomPreview(const uint8_t* pixels, int width, int height,
                                      std::string_view note) {
    window_.setCustomPreview(pixels, width, height, fromUtf8(note));
}

void QtWindowSystem::setPreviewChoice(bool customPreview) {
    window_.setPreviewChoice(customPreview);
}

void QtWindowSystem::setWindowTitle(std::string_view utf8Title) {
    window_.setWindowTitle(fromUtf8(utf8Title));
}

void QtWindowSystem::setFactsDetails(std::span<const ShownFact> facts,
                                     std::span<const ShownForce> forces) {
    window_.control(IdMapFacts)->setToolTip(factsToolTip(facts, forces));
}

void QtWindowSystem::endMainWindow() {
    // The dialogs are only hidden here; they are deleted with this object, once the event loops
    // have ended. The window may end from inside a dialog's own call, a message box of the
    // search dialog for one, whose event loop runs on that dialog's stack: a dialog closed now
    // would be deleted under it.
    for (const QPointer<QDialog>& dialog : dialogs_) {
        if (!dialog.isNull()) {
            dialog->hide();
        }
    }
    window_.end();
}

QWidget* QtWindowSystem::ownerWidget(WindowToken owner) const {
    if (owner == MainWindowToken) {
        return &window_;
    }
    const auto found = owners_.find(owner);
    return found != owners_.end() ? found->second.data() : nullptr;
}

} // namespace tolvane
