#include "shell/qt/mainwindowwidget.h"

#include "shell/qt/dialogunits.h"
#include "shell/qt/panelistview.h"
#include "shell/qt/previewpainting.h"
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
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStringList>
#include <QTextLayout>
#include <QtMath>
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace tolvane {

namespace {

// Breaks a button's text into lines at blanks so that each line fits the width, as a
// multi-line push button shows it. The mnemonic marker takes no room.
QString wrapButtonText(const QString& text, const QFontMetrics& metrics, int width) {
    const auto shownWidth = [&](const QString& line) {
        return metrics.horizontalAdvance(QString(line).remove(QLatin1Char('&')));
    };
    QStringList lines;
    for (const QString& word : text.split(QLatin1Char(' '))) {
        if (!lines.isEmpty() && shownWidth(lines.last() + QLatin1Char(' ') + word) <= width) {
            lines.last() += QLatin1Char(' ') + word;
        } else {
            lines.append(word);
        }
    }
    return lines.join(QLatin1Char('\n'));
}

// Read-only text controls show what lies under them (the window, a frame), like the dialog's
// own texts.
void useWindowBackground(QWidget* widget) {
    QPalette colours = widget->palette();
    colours.setBrush(QPalette::Base, Qt::transparent);
    widget->setPalette(colours);
}

// The height of one line of text in a text box, as the box lays its lines out.
int lineHeight(const QFont& font) {
    return qCeil(QFontMetricsF(font).height());
}

// A text box that never shows a line cut through: what its height leaves below its last whole
// line stays blank, and the rest of a long text scrolls. A box of short texts places its lines
// in its height as a one-line field does.
class TextBox : public QPlainTextEdit {
  public:
    TextBox(QWidget* parent, bool shortText, Qt::Alignment alignment = Qt::AlignLeft)
        : QPlainTextEdit(parent), shortText_(shortText) {
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        QTextOption option = document()->defaultTextOption();
        option.setAlignment(alignment);
        document()->setDefaultTextOption(option);
    }

  protected:
    void resizeEvent(QResizeEvent* event) override {
        keepWholeLines();
        QPlainTextEdit::resizeEvent(event);
    }

    bool viewportEvent(QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            // The pixel the box needs below its lines not to scroll would show the top of the
            // next line: it is left out.
            const QSize size = static_cast<QResizeEvent*>(event)->size();
            if (wholeLines_) {
                viewport()->setMask(QRegion(0, 0, size.width(), size.height() - 1));
            } else {
                viewport()->clearMask();
            }
        }
        return QPlainTextEdit::viewportEvent(event);
    }

  private:
    void keepWholeLines() {
        // The box scrolls unless its viewport holds its lines, its margin below them and one
        // pixel more.
        const int line = lineHeight(font());
        const int room = contentsRect().height() - qCeil(document()->documentMargin());
        const int lines = (room - 1) / line;
        wholeLines_ = lines >= 1;
        if (!wholeLines_) {
            setViewportMargins(0, 0, 0, 0);
            return;
        }
        const int spare = room - lines * line; // at least 1
        // A one-line field's margins: 2 pixels at the sides, the lines centred in the height.
        const int side = shortText_ ? 2 : 0;
        const int above = shortText_ ? std::min((spare + 1) / 2, spare - 1) : 0;
        setViewportMargins(side, above, side, spare - 1 - above);
    }

    bool shortText_;
    bool wholeLines_ = false; // the viewport is its whole lines and one pixel
};

QLineEdit* readOnlyLine(QWidget* parent, Qt::Alignment alignment) {
    auto* line = new QLineEdit(parent);
    line->setReadOnly(true);
    line->setFrame(false);
    line->setAlignment(alignment);
    line->setFocusPolicy(Qt::ClickFocus);
    line->setTextMargins(0, 0, 0, 0);
    useWindowBackground(line);
    return line;
}

// shortText: a box for a text of a line or so (TextBox).
QPlainTextEdit* readOnlyText(QWidget* parent, bool shortText,
                             Qt::Alignment alignment = Qt::AlignLeft) {
    auto* text = new TextBox(parent, shortText, alignment);
    text->setReadOnly(true);
    text->setFrameShape(QFrame::NoFrame);
    text->setFocusPolicy(Qt::ClickFocus);
    text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    text->document()->setDocumentMargin(0);
    useWindowBackground(text);
    text->viewport()->setAutoFillBackground(false);
    return text;
}

QGroupBox* frame(QWidget* parent) {
    auto* box = new QGroupBox(parent);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

// How many lines a text takes in a box of the given width, wrapped as the boxes wrap it.
int wrappedLineCount(const QString& text, const QFont& font, int width) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    int lines = 0;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // Less the text cursor's width, which the box keeps free at the end of a line, and a
            // pixel for rounding.
            line.setLineWidth(std::max(1, width - 2));
            ++lines;
        }
        layout.endLayout();
    }
    return std::max(lines, 1);
}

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
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      minimap_(MinimapWidth, MinimapHeight, QImage::Format_RGB32) {
    setWindowTitle(QStringLiteral("Tolvane ") + QLatin1String(Version));
    setWindowIcon(QIcon(QStringLiteral(":/icons/tolvane-256.png")));
    setFont(dialogFont());
    // The template's 341 units of height, and one line for the map's facts below them.
    setMinimumSize(dialogSize(532, 352));
    resize(minimumSize());
    minimap_.fill(Qt::black);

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
    // In the template's order, which is also the tab order. layoutControls places them.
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
    // Below every control of the template, across the window.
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

// At the smallest size every control lies where the template puts it. The extra width goes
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

    // A template rectangle moved by (dx, dy) and grown by (dw, dh).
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
    const int commentDown = previewGrowth + previewFrame.bottom() - frameBottom;
    // The label may need more room than its template gives it with a wider font than the one
    // the template was drawn for; nothing lies to its right.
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
        const char* text; // in French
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

void MainWindowWidget::setEvents(MainWindowEvents* events) {
    events_ = events;
    listView(IdUpperList)->setEvents(events);
    listView(IdLowerList)->setEvents(events);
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
    constexpr int rowBytes = MinimapWidth * 4;
    for (int y = 0; y < MinimapHeight; ++y) {
        uint8_t* row = minimap_.scanLine(y);
        std::copy(pixels + y * rowBytes, pixels + (y + 1) * rowBytes, row);
        for (int x = 0; x < MinimapWidth; ++x) {
            row[x * 4 + 3] = 0xFF; // the reserved byte: the image is opaque
        }
    }
    updatePreview();
}

void MainWindowWidget::setMinimapDetails(std::vector<StartMarker> markers, const QString& note) {
    markers_ = std::move(markers);
    minimapNote_ = note;
    updatePreview();
}

void MainWindowWidget::setCustomPreview(const uint8_t* pixels, int width, int height,
                                        const QString& note) {
    customPreview_ = QImage();
    if (pixels != nullptr && width > 0 && height > 0) {
        // Shown opaque, as the game shows it: many previews carry an alpha of 0 throughout.
        customPreview_ = QImage(pixels, width, height, width * 4, QImage::Format_RGBX8888).copy();
    }
    customNote_ = customPreview_.isNull() ? note : QString();
    hasCustom_ = !customPreview_.isNull() || !customNote_.isEmpty();
    updatePreview();
}

void MainWindowWidget::setPreviewChoice(bool customPreview) {
    customChosen_ = customPreview;
    updatePreview();
}

QString MainWindowWidget::previewHint() const {
    if (!hasCustom_) {
        return {};
    }
    return showingCustomPreview() ? uiText("Minimap : clic ou F4")
                                  : uiText("Aperçu personnalisé : clic ou F4");
}

QString MainWindowWidget::previewNote() const {
    return showingCustomPreview() ? customNote_ : minimapNote_;
}

void MainWindowWidget::switchPreview() {
    if (!hasCustom_) {
        return;
    }
    customChosen_ = !customChosen_;
    updatePreview();
    if (events_ != nullptr && !ended_) {
        events_->onPreviewChoice(customChosen_);
    }
}

QRect MainWindowWidget::captionRect() const {
    const QRect picture = previewRect();
    return QRect(picture.left(), picture.bottom() + 3, picture.width(), fontMetrics().height() + 4);
}

void MainWindowWidget::updatePreview() {
    update(previewRect().united(captionRect()));
}

// The pictures are painted from the copies the window keeps, which stay until the next map: a
// repaint asks the logic for nothing.
void MainWindowWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect picture = previewRect();
    if (showingCustomPreview()) {
        painter.fillRect(picture, Qt::black);
        if (!customPreview_.isNull()) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(fittedRect(customPreview_.size(), picture), customPreview_);
        }
    } else {
        // Whole multiples of the minimap's own pixels, without smoothing.
        painter.drawImage(picture, minimap_);
        paintStartMarkers(painter, picture, markers_);
    }
    paintPictureNote(painter, picture, previewNote());
    const QString hint = previewHint();
    if (!hint.isEmpty()) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(captionRect(), Qt::AlignCenter, hint);
    }
}

void MainWindowWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutControls();
}

void MainWindowWidget::mousePressEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton &&
        (previewRect().contains(point) || captionRect().contains(point))) {
        switchPreview();
    }
    QWidget::mousePressEvent(event);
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
