#include "shell/qt/mainwindowwidget.h"

#include "shell/qt/dialogunits.h"
#include "shell/qt/guarded.h"
#include "shell/qt/panelistview.h"
#include "shell/qt/previewarea.h"
#include "shell/qt/text_boxes.h"
#include "shell/qt/uitext.h"
#include "shell/window_placement.h"
#include "shell/windowsystem.h"
#include "version.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace tolvane {

namespace {

// The one-line boxes of the summary grow by whole lines, up to this many, for a text that needs
// them; what they take comes out of the box below them. They take more only from room that
// text leaves unused.
constexpr int MostLinesOfAShortText = 4;
// The lines the description and the loading text keep at least when the boxes beside them grow.
constexpr int FewestLinesOfALongText = 3;

// Hands out room a line at a time to each box in turn while it has fewer extra lines (given)
// than it wants; returns the room left.
int shareLines(const std::vector<int>& wanted, int line, int room, std::vector<int>& given) {
    for (bool gave = true; gave;) {
        gave = false;
        for (size_t i = 0; i < wanted.size(); ++i) {
            if (room >= line && given[i] < wanted[i]) {
                ++given[i];
                room -= line;
                gave = true;
            }
        }
    }
    return room;
}

} // namespace

MainWindowWidget::MainWindowWidget(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("Tolvane ") + QLatin1String(Version));
    setWindowIcon(QIcon(QStringLiteral(":/icons/tolvane-256.png")));
    setFont(dialogFont());
    // The base layout's 341 units of height, and one line for the map's facts below them.
    setMinimumSize(dialogSize(532, 352));
    resize(minimumSize());

    // The shared image list: 0 the folder, 1 the file.
    for (const int size : {16, 32}) {
        listImages_[ImageFolder].addFile(QStringLiteral(":/icons/folder-%1.png").arg(size));
        listImages_[ImageFile].addFile(QStringLiteral(":/icons/map-%1.png").arg(size));
    }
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
    addControl(IdUpperPathLine, readOnlyLine(this, Qt::AlignLeft));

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
    addControl(IdLowerPathLine, readOnlyLine(this, Qt::AlignLeft));
    // Below every other control, across the window.
    addControl(IdMapFacts, readOnlyLine(this, Qt::AlignLeft));

    // The short texts take as many lines as they need, within the room the long text of their
    // frame leaves them.
    for (const int id : {IdMapName, IdAuthor, IdDescription, IdPlayers, IdLoadingTitle,
                         IdLoadingSubtitle, IdLoadingText}) {
        connect(textBox(id), &QPlainTextEdit::textChanged, this, &MainWindowWidget::layoutControls);
    }

    auto* switchKey = new QShortcut(QKeySequence(Qt::Key_F4), this);
    connect(switchKey, &QShortcut::activated, this, &MainWindowWidget::switchPreview);
    auto* catalogueKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_K), this);
    connect(catalogueKey, &QShortcut::activated, this, &MainWindowWidget::catalogueRequested);
    auto* playKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F9), this);
    connect(playKey, &QShortcut::activated, this, [this] { sendCommand(CmdPlayMap); });
}

// At the smallest size every control lies where the base layout puts it. The extra width goes
// first to the preview, a whole 256 pixels at a time while that leaves a third of it to the
// others, then half to the panes and half to the texts; the extra height goes to the preview
// as far as it grew, the rest of the column below it to the comment box, two thirds of the
// panes' to the upper one, and a third of the texts' to the summary, two to the loading texts.
void MainWindowWidget::layoutControls() {
    const QSize smallest = dialogSize(532, 352);
    const int extraWidth = std::max(0, width() - smallest.width());
    const int extraHeight = std::max(0, height() - smallest.height());
    int scale = 1;
    while (MinimapWidth * scale <= extraWidth * 2 / 3 && MinimapHeight * scale <= extraHeight) {
        ++scale;
    }
    const int previewGrowth = MinimapWidth * (scale - 1);
    const int panesGrowth = (extraWidth - previewGrowth) / 2;
    const int textsGrowth = extraWidth - previewGrowth - panesGrowth;
    const int textsLeft = panesGrowth + previewGrowth; // how far the texts' column moves right
    const int upperGrowth = extraHeight * 2 / 3;
    const int summaryGrowth = extraHeight / 3;
    const int loadingGrowth = extraHeight - summaryGrowth;

    // A base-layout rectangle moved by (dx, dy) and grown by (dw, dh).
    const auto place = [](QWidget* widget, QRect rect, int dx, int dy, int dw, int dh) {
        widget->setGeometry(rect.translated(dx, dy).adjusted(0, 0, dw, dh));
    };

    // The panes.
    place(control(IdUpperPathLine), dialogRect(5, 5, 170, 10), 0, 0, panesGrowth, 0);
    place(control(IdUpperList), dialogRect(5, 15, 170, 225), 0, 0, panesGrowth, upperGrowth);
    place(control(IdLowerPathLine), dialogRect(5, 245, 170, 10), 0, upperGrowth, panesGrowth, 0);
    place(control(IdLowerList), dialogRect(5, 255, 170, 80), 0, upperGrowth, panesGrowth,
          extraHeight - upperGrowth);
    for (const int id : {IdUpperList, IdLowerList}) {
        // Only a label longer than the wider column is cut.
        listView(id)->setColumnWidth(0, PaneListView::ColumnWidth + panesGrowth);
    }

    // The preview and the comment box below it.
    previewScale_ = scale;
    previewRect_ =
        QRect(MinimapLeft + panesGrowth, MinimapTop, MinimapWidth * scale, MinimapHeight * scale);
    // The frame around the preview area holds the picture and the caption row under it; the
    // comment's label and box start lower by what the frame grows.
    QRect previewFrame = dialogRect(180, 0, 175, 165)
                             .translated(panesGrowth, 0)
                             .adjusted(0, 0, previewGrowth, previewGrowth);
    const int frameBottom = previewFrame.bottom();
    previewFrame.setBottom(std::max(frameBottom, captionRect().bottom() + 3));
    frames_[0]->setGeometry(previewFrame);
    const QRect area = previewRect_.united(captionRect());
    previewArea_->setGeometry(area.translated(-previewFrame.topLeft()));
    previewArea_->setPlaces(previewRect_.translated(-area.topLeft()),
                            captionRect().translated(-area.topLeft()));
    const int commentDown = previewGrowth + previewFrame.bottom() - frameBottom;
    // The label may need more room than the base layout gives it with a wider font than the
    // one the layout was drawn for; nothing lies to its right.
    QRect labelRect = dialogRect(180, 170, 49, 8);
    labelRect.setWidth(std::max(labelRect.width(), commentLabel_->sizeHint().width()));
    place(commentLabel_, labelRect, panesGrowth, commentDown, 0, 0);
    place(control(IdCommentBox), dialogRect(180, 180, 175, 155), panesGrowth, commentDown,
          previewGrowth, extraHeight - commentDown);

    // The texts, in a frame each: every short text as many lines as it needs, the long one
    // below them (or between them) the height that is left.
    const int line = lineHeight(font());
    const auto stack = [&](QGroupBox* box, QRect frameRect, int moved, int frameGrowth,
                           const std::vector<std::pair<int, QRect>>& boxes, int longId) {
        place(box, frameRect, textsLeft, moved, textsGrowth, frameGrowth);
        // The extra lines each short text needs; none for the long one.
        std::vector<int> wanted;
        int longHeight = 0;
        int longNeeds = 0;
        for (const auto& [id, rect] : boxes) {
            const QString text = textBox(id)->toPlainText();
            const bool isLong = id == longId;
            // The short boxes keep 2 pixels free at either side, as a one-line field does.
            const int width = rect.width() + textsGrowth - (isLong ? 0 : 4);
            const int lines = wrappedLineCount(text, font(), width);
            wanted.push_back(isLong ? 0 : lines - 1);
            if (isLong) {
                longHeight = rect.height() + frameGrowth;
                longNeeds = lines * line + 1;
            }
        }
        std::vector<int> capped;
        for (const int lines : wanted) {
            capped.push_back(std::min(lines, MostLinesOfAShortText - 1));
        }
        std::vector<int> given(boxes.size(), 0);
        const int keep = std::min(longHeight, FewestLinesOfALongText * line + 1);
        const int room = shareLines(capped, line, longHeight - keep, given);
        int taken = 0;
        for (const int lines : given) {
            taken += lines * line;
        }
        shareLines(wanted, line, std::min(room, longHeight - taken - longNeeds), given);
        taken = 0;
        for (const int lines : given) {
            taken += lines * line;
        }
        for (size_t i = 0; i < boxes.size(); ++i) {
            const auto& [id, rect] = boxes[i];
            const int grown = id == longId ? frameGrowth - taken : given[i] * line;
            if (id != longId) {
                // A short text that has all its lines shows no scroll bar: one left from a
                // smaller box would wrap it narrower, into more lines than it has.
                textBox(id)->setVerticalScrollBarPolicy(
                    given[i] >= wanted[i] ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
            }
            place(control(id), rect, textsLeft, moved, textsGrowth, grown);
            moved += grown;
        }
    };
    stack(frames_[1], dialogRect(360, 0, 165, 100), 0, summaryGrowth,
          {{IdMapName, dialogRect(365, 10, 155, 10)},
           {IdAuthor, dialogRect(365, 20, 155, 10)},
           {IdDescription, dialogRect(365, 35, 155, 50)},
           {IdPlayers, dialogRect(365, 85, 155, 10)}},
          IdDescription);
    stack(frames_[2], dialogRect(360, 100, 165, 190), summaryGrowth, loadingGrowth,
          {{IdLoadingTitle, dialogRect(365, 110, 155, 10)},
           {IdLoadingSubtitle, dialogRect(365, 121, 155, 10)},
           {IdLoadingText, dialogRect(365, 134, 155, 150)}},
          IdLoadingText);
    place(control(IdSaveCommentButton), dialogRect(360, 300, 75, 35), textsLeft, extraHeight, 0, 0);

    place(control(IdMapFacts), dialogRect(5, 340, 520, 10), 0, extraHeight, extraWidth, 0);
    update();
}

void MainWindowWidget::createContextMenu() {
    contextMenu_ = new QMenu(this);
    const struct {
        const char* text; // the French source text, translated when shown
        int command;
    } items[] = {
        // TRANSLATORS: a menu item; after the tab, the name of its key.
        {translatableText("&Créer un dossier\tINS"), CmdCreateFolder},
        {translatableText("&Renommer\tF2"), CmdRename},
        {translatableText("&Supprimer\tDEL"), CmdDelete},
        {translatableText("Ra&fraîchir\tF5"), CmdRefresh},
        {nullptr, 0},
        {translatableText("C&hercher...\tF3"), CmdSearch},
        {nullptr, 0},
        {translatableText("T&ester la carte\tCtrl+F9"), CmdPlayMap},
    };
    for (const auto& item : items) {
        if (item.text == nullptr) {
            contextMenu_->addSeparator();
            continue;
        }
        QAction* action = contextMenu_->addAction(uiText(item.text));
        action->setData(item.command);
    }
    connect(contextMenu_, &QMenu::triggered, this, [this](QAction* action) {
        if (action->data().isValid()) {
            sendCommand(action->data().toInt());
        }
    });
    // The game's dialog and the catalogue are the window's, not commands of the panes.
    QAction* game = contextMenu_->addAction(uiText("&Jeu…"));
    connect(game, &QAction::triggered, this, &MainWindowWidget::gameSettingsRequested);
    contextMenu_->addSeparator();
    QAction* catalogue = contextMenu_->addAction(uiText("Ca&talogue...\tCtrl+K"));
    connect(catalogue, &QAction::triggered, this, &MainWindowWidget::catalogueRequested);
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
    return listImages_[image == ImageFolder ? ImageFolder : ImageFile];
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

QRect MainWindowWidget::captionRect() const {
    const QRect picture = previewRect();
    return QRect(picture.left(), picture.bottom() + 3, picture.width(), fontMetrics().height() + 4);
}

void MainWindowWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutControls();
}

void MainWindowWidget::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        sendCommand(IdCancel);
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
        events_->onLeftButtonUp(Point{point.x(), point.y()});
    }
}

void MainWindowWidget::sendCommand(int commandId) {
    if (events_ != nullptr && !ended_) {
        events_->onCommand(commandId);
    }
}

} // namespace tolvane
