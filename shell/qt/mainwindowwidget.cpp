#include "shell/qt/mainwindowwidget.h"

#include "presentation/display_name.h"
#include "presentation/window_title.h"
#include "shell/qt/dialogunits.h"
#include "shell/qt/guarded.h"
#include "shell/qt/main_window_layout.h"
#include "shell/qt/noticebar.h"
#include "shell/qt/panelistview.h"
#include "shell/qt/pathentry.h"
#include "shell/qt/previewarea.h"
#include "shell/qt/qtext.h"
#include "shell/qt/text_boxes.h"
#include "shell/qt/uitext.h"
#include "shell/window_placement.h"
#include "shell/windowsystem.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace tolvane {

namespace {

// The map's picture with a red disc and a white bar across its lower right corner: a map that
// is damaged.
QPixmap damagedMapPixmap(int size) {
    QPixmap pixmap = QIcon(QStringLiteral(":/icons/map-%1.png").arg(size)).pixmap(size, size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal disc = size * 0.6;
    const QRectF place(size - disc, size - disc, disc, disc);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(200, 30, 30));
    painter.drawEllipse(place);
    painter.setBrush(Qt::white);
    const qreal bar = disc * 0.22;
    painter.drawRect(
        QRectF(place.left() + disc * 0.2, place.center().y() - bar / 2, disc * 0.6, bar));
    return pixmap;
}

} // namespace

MainWindowWidget::MainWindowWidget(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint) {
    // Until the logic names what the window shows.
    setWindowTitle(fromUtf8(tolvane::windowTitle({})));
    setWindowIcon(QIcon(QStringLiteral(":/icons/tolvane-256.png")));
    setFont(dialogFont());
    setMinimumSize(smallestMainWindow());
    resize(minimumSize());

    // The shared image list: the folder, the map, the file that is no map, the damaged map.
    for (const int size : {16, 32}) {
        listImages_[ImageFolder].addFile(QStringLiteral(":/icons/folder-%1.png").arg(size));
        listImages_[ImageFile].addFile(QStringLiteral(":/icons/map-%1.png").arg(size));
        listImages_[ImageDamagedMap].addPixmap(damagedMapPixmap(size));
    }
    listImages_[ImagePlainFile] = style()->standardIcon(QStyle::SP_FileIcon);
    createControls();
    createContextMenu();
    layoutControls();
}

void MainWindowWidget::createControls() {
    // In the tab order. layoutControls places them.
    addControl(IdUpperList, new PaneListView(IdUpperList, this));

    auto* comment = new TextBox(this, false);
    comment->setTabChangesFocus(true);
    // The blank below its last whole line is the box's, not the window's.
    comment->setBackgroundRole(QPalette::Base);
    comment->setAutoFillBackground(true);
    addControl(IdCommentBox, comment);

    auto* save = new QPushButton(this);
    save->setGeometry(dialogRect(360, 300, 75, 35));
    save->setAutoDefault(true);
    save->setText(wrapButtonText(uiText("&Enregistrer le commentaire"), save->fontMetrics(),
                                 save->width() - 12));
    connect(save, &QPushButton::clicked, this, [this] { sendCommand(IdSaveCommentButton); });
    addControl(IdSaveCommentButton, save);

    addControl(IdLowerList, new PaneListView(IdLowerList, this));
    addControl(IdUpperPathLine, new PathEntry(this));

    frames_[0] = frame(this);
    // Inside its frame, so that it takes the clicks on the picture and its caption.
    previewArea_ = new PreviewArea(frames_[0]);
    connect(previewArea_, &PreviewArea::previewChoice, this, [this](bool customPreview) {
        if (events_ != nullptr && !ended_) {
            events_->onPreviewChoice(customPreview);
        }
    });
    frames_[1] = frame(this);
    addControl(IdMapName, readOnlyText(this, true));
    addControl(IdAuthor, readOnlyText(this, true));
    addControl(IdDescription, readOnlyText(this, false));
    addControl(IdPlayers, readOnlyText(this, true));

    frames_[2] = frame(this);
    addControl(IdLoadingTitle, readOnlyText(this, true, Qt::AlignHCenter));
    addControl(IdLoadingSubtitle, readOnlyText(this, true, Qt::AlignHCenter));
    addControl(IdLoadingText, readOnlyText(this, false));

    commentLabel_ = new QLabel(uiText("Commentaires :"), this);
    addControl(IdLowerPathLine, new PathEntry(this));
    // Below every other control, across the window.
    addControl(IdMapFacts, readOnlyLine(this, Qt::AlignLeft));
    // On the comment label's row, up to the comment box's right edge, in a smaller font.
    QLineEdit* marks = readOnlyLine(this, Qt::AlignLeft);
    QFont small = marks->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    marks->setFont(small);
    addControl(IdCatalogueFacts, marks);

    // The short texts take as many lines as they need, within the room the long text of their
    // frame leaves them.
    for (const int id : {IdMapName, IdAuthor, IdDescription, IdPlayers, IdLoadingTitle,
                         IdLoadingSubtitle, IdLoadingText}) {
        connect(textBox(id), &QPlainTextEdit::textChanged, this, &MainWindowWidget::layoutControls);
    }

    for (const int id : {IdUpperPathLine, IdLowerPathLine}) {
        PathEntry* line = pathEntry(id);
        connect(line, &PathEntry::folderTyped, this, [this, id](const QString& typed) {
            if (events_ != nullptr && !ended_) {
                events_->onFolderChosen(listOfPathLine(id), typed.toStdString());
            }
        });
        connect(line, &PathEntry::menuRequested, this, [this, id] {
            if (events_ != nullptr && !ended_) {
                events_->onSetFocus(listOfPathLine(id));
                events_->onRightClick(listOfPathLine(id));
            }
        });
    }
    notice_ = new NoticeBar(this);
    connect(notice_, &NoticeBar::undoRequested, this, [this] { sendCommand(CmdUndo); });
    auto* undoKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), this);
    connect(undoKey, &QShortcut::activated, this, [this] { sendCommand(CmdUndo); });
    auto* pathKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), this);
    connect(pathKey, &QShortcut::activated, this, [this] { sendCommand(CmdEditPath); });

    auto* switchKey = new QShortcut(QKeySequence(Qt::Key_F4), this);
    connect(switchKey, &QShortcut::activated, this, &MainWindowWidget::switchPreview);
    auto* catalogueKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_K), this);
    connect(catalogueKey, &QShortcut::activated, this, &MainWindowWidget::catalogueRequested);
    auto* playKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F9), this);
    connect(playKey, &QShortcut::activated, this, [this] { sendCommand(CmdPlayMap); });
    auto* hideKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_H), this);
    connect(hideKey, &QShortcut::activated, this, [this] { sendCommand(CmdHideDotEntries); });
}

void MainWindowWidget::layoutControls() {
    LayoutInputs inputs;
    inputs.lineHeight = lineHeight(font());
    inputs.captionHeight = fontMetrics().height() + 4;
    inputs.commentLabelWidth = commentLabel_->sizeHint().width();
    inputs.lineCount = [this](int controlId, int width) {
        return wrappedLineCount(textBox(controlId)->toPlainText(), font(), width);
    };
    const MainWindowLayout layout = layOutMainWindow(size(), inputs);

    for (const auto& [id, rect] : layout.controls) {
        control(id)->setGeometry(rect);
    }
    for (const int id : {IdUpperList, IdLowerList}) {
        // Only a label longer than the wider column is cut.
        listView(id)->setColumnWidth(0, PaneListView::ColumnWidth + layout.panesGrowth);
    }
    for (const auto& [id, whole] : layout.wholeShortTexts) {
        // A short text that has all its lines shows no scroll bar: one left from a smaller box
        // would wrap it narrower, into more lines than it has.
        textBox(id)->setVerticalScrollBarPolicy(whole ? Qt::ScrollBarAlwaysOff
                                                      : Qt::ScrollBarAsNeeded);
    }
    frames_[0]->setGeometry(layout.previewFrame);
    frames_[1]->setGeometry(layout.summaryFrame);
    frames_[2]->setGeometry(layout.loadingFrame);
    commentLabel_->setGeometry(layout.commentLabel);
    const QRect commentBox = layout.controls.at(IdCommentBox);
    const int marksLeft = layout.commentLabel.right() + 6;
    control(IdCatalogueFacts)
        ->setGeometry(marksLeft, layout.commentLabel.top(), commentBox.right() + 1 - marksLeft,
                      layout.commentLabel.height());
    // The notice lies over the line of facts, as tall as its button needs, at the window's foot.
    const QRect facts = layout.controls.at(IdMapFacts);
    const int noticeHeight = std::max(facts.height(), notice_->sizeHint().height());
    notice_->setGeometry(facts.left(), std::min(facts.bottom() + 1, height()) - noticeHeight,
                         facts.width(), noticeHeight);

    previewScale_ = layout.previewScale;
    previewRect_ = layout.preview;
    captionRect_ = layout.caption;
    const QRect area = previewRect_.united(captionRect_);
    previewArea_->setGeometry(area.translated(-layout.previewFrame.topLeft()));
    previewArea_->setPlaces(previewRect_.translated(-area.topLeft()),
                            captionRect_.translated(-area.topLeft()));
    update();
}

void MainWindowWidget::createContextMenu() {
    contextMenu_ = new QMenu(this);
    // Entries without a text of the table are made below: the undo (its text has a context),
    // "Aller à" (a menu), the Escape key's choice (checkable).
    constexpr int GoToMenu = -1;
    const struct {
        const char* text; // the French source text, translated when shown; none: a separator
        int command;
    } items[] = {
        // TRANSLATORS: a menu item; after the tab, the name of its key.
        {translatableText("&Créer un dossier\tINS"), CmdCreateFolder},
        {translatableText("&Renommer\tF2"), CmdRename},
        {translatableText("&Supprimer\tDEL"), CmdDelete},
        {translatableText("Ra&fraîchir\tF5"), CmdRefresh},
        {nullptr, CmdUndo},
        {nullptr, 0},
        {nullptr, GoToMenu},
        {translatableText("Chemin du &dossier…\tCtrl+L"), CmdEditPath},
        {nullptr, 0},
        {translatableText("C&hercher...\tF3"), CmdSearch},
        {nullptr, 0},
        {translatableText("T&ester la carte\tCtrl+F9"), CmdPlayMap},
        {nullptr, 0},
        {translatableText("Trier les nom&bres par valeur"), CmdSortNumbers},
        {translatableText("&Masquer les éléments en « . »\tCtrl+H"), CmdHideDotEntries},
    };
    for (const auto& item : items) {
        if (item.text != nullptr) {
            QAction* action = contextMenu_->addAction(uiText(item.text));
            action->setData(item.command);
            action->setCheckable(item.command == CmdSortNumbers ||
                                 item.command == CmdHideDotEntries);
        } else if (item.command == CmdUndo) {
            // TRANSLATORS: a menu item that undoes the last file command; after the tab, its key.
            contextMenu_->addAction(uiTextInContext("commande", "A&nnuler\tCtrl+Z"))
                ->setData(CmdUndo);
        } else if (item.command == GoToMenu) {
            goToMenu_ = contextMenu_->addMenu(uiText("&Aller à"));
        } else {
            contextMenu_->addSeparator();
        }
    }
    // The folders of "Aller à" carry their path; the menu's own commands their id.
    connect(contextMenu_, &QMenu::triggered, this, [this](QAction* action) {
        if (action->data().typeId() == QMetaType::Int) {
            sendCommand(action->data().toInt());
        }
    });
    connect(goToMenu_, &QMenu::triggered, this, [this](QAction* action) {
        if (action->data().typeId() == QMetaType::QByteArray && events_ != nullptr && !ended_) {
            // The menu acts on the current pane, the one it was opened over.
            events_->onFolderChosen(0, action->data().toByteArray().toStdString());
        }
    });
    // The game's dialog and the catalogue are the window's, not commands of the panes.
    QAction* game = contextMenu_->addAction(uiText("&Jeu…"));
    connect(game, &QAction::triggered, this, &MainWindowWidget::gameSettingsRequested);
    QAction* escape = contextMenu_->addAction(uiText("Écha&p ferme la fenêtre"));
    escape->setCheckable(true);
    escape->setChecked(true);
    escape->setData(CmdToggleEscapeQuits);
    contextMenu_->addSeparator();
    QAction* catalogue = contextMenu_->addAction(uiText("Ca&talogue...\tCtrl+K"));
    connect(catalogue, &QAction::triggered, this, &MainWindowWidget::catalogueRequested);
}

QAction* MainWindowWidget::menuAction(int commandId) const {
    for (QAction* action : contextMenu_->actions()) {
        if (action->data().isValid() && action->data().toInt() == commandId) {
            return action;
        }
    }
    return nullptr;
}

void MainWindowWidget::setMenuCheck(int commandId, bool checked) {
    if (QAction* action = menuAction(commandId)) {
        action->setChecked(checked);
    }
}

PathEntry* MainWindowWidget::pathEntry(int controlId) const {
    return qobject_cast<PathEntry*>(control(controlId));
}

int MainWindowWidget::listOfPathLine(int pathLineId) const {
    return pathLineId == IdLowerPathLine ? IdLowerList : IdUpperList;
}

void MainWindowWidget::showNotice(const QString& text, bool offersUndo) {
    notice_->showNotice(text, offersUndo);
}

void MainWindowWidget::setFolderChoices(const std::vector<std::string>& collection,
                                        const std::vector<std::string>& recent) {
    goToMenu_->clear();
    const auto addFolders = [this](const QString& title, const std::vector<std::string>& folders) {
        goToMenu_->addSection(title);
        if (folders.empty()) {
            goToMenu_->addAction(uiText("(aucun)"))->setEnabled(false);
        }
        for (const std::string& folder : folders) {
            QAction* action = goToMenu_->addAction(fromUtf8(displayName(folder)));
            action->setData(QByteArray::fromStdString(folder));
        }
    };
    addFolders(uiText("Dossiers de la collection"), collection);
    addFolders(uiText("Visités récemment"), recent);
}

void MainWindowWidget::addControl(int controlId, QWidget* widget) {
    controls_[controlId] = widget;
}

MainWindowWidget::~MainWindowWidget() = default;

void MainWindowWidget::setEvents(MainWindowEvents* events) {
    guardedEvents_ = events == nullptr ? nullptr : std::make_unique<GuardedEvents>(*events, *this);
    events_ = guardedEvents_.get();
    listView(IdUpperList)->setEvents(events_);
    listView(IdLowerList)->setEvents(events_);
}

void MainWindowWidget::open() {
    if (events_ != nullptr) {
        events_->onInit();
    }
    placeWindow();
    raise();
    activateWindow();
    focusControl(IdUpperList);
}

void MainWindowWidget::end() {
    if (ended_) {
        return;
    }
    ended_ = true;
    storePlacement();
    if (!closing_) {
        close();
    }
    emit ended();
}

void MainWindowWidget::placeWindow() {
    const std::optional<WindowPlacement> placement =
        placementFile_.empty() ? std::nullopt : loadWindowPlacement(placementFile_);
    if (placement) {
        const QRect rect(placement->x, placement->y, placement->width, placement->height);
        const QList<QScreen*> screens = QGuiApplication::screens();
        const bool fits = std::any_of(screens.begin(), screens.end(), [&](const QScreen* screen) {
            return screen->availableGeometry().contains(rect);
        });
        if (fits) {
            setGeometry(rect);
            if (placement->maximized) {
                showMaximized();
            } else {
                show();
            }
            return;
        }
    }
    // The first run, or a screen that has gone or shrunk since the last one.
    resize(minimumSize());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        move(available.center() - QPoint(width() / 2, height() / 2));
    }
    show();
}

void MainWindowWidget::storePlacement() const {
    if (placementFile_.empty() || !isVisible()) {
        return;
    }
    // A maximised window keeps the place it goes back to.
    const bool maximized = isMaximized();
    const QRect rect = maximized || isMinimized() ? normalGeometry() : geometry();
    saveWindowPlacement(placementFile_, WindowPlacement{rect.x(), rect.y(), rect.width(),
                                                        rect.height(), maximized});
}

QWidget* MainWindowWidget::control(int controlId) const {
    const auto found = controls_.find(controlId);
    return found == controls_.end() ? nullptr : found->second;
}

QPlainTextEdit* MainWindowWidget::textBox(int controlId) const {
    return qobject_cast<QPlainTextEdit*>(control(controlId));
}

PaneListView* MainWindowWidget::listView(int controlId) const {
    return qobject_cast<PaneListView*>(control(controlId));
}

const QIcon& MainWindowWidget::listImage(int image) const {
    const bool known = image >= 0 && static_cast<size_t>(image) < listImages_.size();
    return listImages_[known ? static_cast<size_t>(image) : size_t{ImageFile}];
}

void MainWindowWidget::focusControl(int controlId) {
    QWidget* widget = control(controlId);
    if (widget == nullptr) {
        return;
    }
    widget->setFocus(Qt::OtherFocusReason);
    if (!widget->hasFocus() && events_ != nullptr && listView(controlId) != nullptr) {
        events_->onSetFocus(controlId);
    }
}

void MainWindowWidget::setMinimap(const uint8_t* pixels) {
    previewArea_->setMinimap(pixels);
}

const QImage& MainWindowWidget::minimap() const {
    return previewArea_->minimap();
}

void MainWindowWidget::setMinimapDetails(std::vector<StartMarker> markers, const QString& note) {
    previewArea_->setMinimapDetails(std::move(markers), note);
}

void MainWindowWidget::setCustomPreview(const uint8_t* pixels, int width, int height,
                                        const QString& note) {
    previewArea_->setCustomPreview(pixels, width, height, note);
}

void MainWindowWidget::setPreviewChoice(bool customPreview) {
    previewArea_->setPreviewChoice(customPreview);
}

bool MainWindowWidget::customPreviewChosen() const {
    return previewArea_->customPreviewChosen();
}

bool MainWindowWidget::showingCustomPreview() const {
    return previewArea_->showingCustomPreview();
}

QString MainWindowWidget::previewHint() const {
    return previewArea_->previewHint();
}

QString MainWindowWidget::previewNote() const {
    return previewArea_->previewNote();
}

void MainWindowWidget::switchPreview() {
    previewArea_->switchPreview();
}

void MainWindowWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutControls();
}

void MainWindowWidget::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        sendCommand(CmdEscapeKey);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        sendCommand(IdOk);
        break;
    default:
        QWidget::keyPressEvent(event);
        break;
    }
}

void MainWindowWidget::closeEvent(QCloseEvent* event) {
    if (events_ == nullptr) {
        event->accept();
        return;
    }
    if (!ended_) {
        // The close box is the cancel command; the application decides to end the window.
        closing_ = true;
        sendCommand(IdCancel);
        closing_ = false;
    }
    if (ended_) {
        event->accept();
    } else {
        event->ignore();
    }
}

void MainWindowWidget::mouseMoveEvent(QMouseEvent* event) {
    if (events_ != nullptr) {
        const QPoint point = event->position().toPoint();
        events_->onMouseMove(Point{point.x(), point.y()});
    }
}

void MainWindowWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (events_ != nullptr && event->button() == Qt::LeftButton) {
        const QPoint point = event->position().toPoint();
        releaseModifiers_ = event->modifiers();
        events_->onLeftButtonUp(Point{point.x(), point.y()});
        releaseModifiers_ = Qt::NoModifier;
    }
}

void MainWindowWidget::sendCommand(int commandId) {
    if (events_ != nullptr && !ended_) {
        events_->onCommand(commandId);
    }
}

} // namespace tolvane
