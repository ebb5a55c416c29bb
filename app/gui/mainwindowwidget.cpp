#include "app/gui/mainwindowwidget.h"

#include "app/gui/dialogunits.h"
#include "app/gui/panelistview.h"
#include "app/gui/previewpainting.h"
#include "app/gui/uitext.h"
#include "app/windowsystem.h"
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
#include <algorithm>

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

QPlainTextEdit* readOnlyText(QWidget* parent) {
    auto* text = new QPlainTextEdit(parent);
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

} // namespace

MainWindowWidget::MainWindowWidget(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      minimap_(MinimapWidth, MinimapHeight, QImage::Format_RGB32) {
    setWindowTitle(QStringLiteral("Tolvane ") + QLatin1String(Version));
    setWindowIcon(QIcon(QStringLiteral(":/icons/tolvane-256.png")));
    setFont(dialogFont());
    // The template's 341 units of height, and one line for the map's facts below them.
    setFixedSize(dialogSize(532, 352));
    minimap_.fill(Qt::black);

    // The shared image list: 0 the folder, 1 the file.
    for (const int size : {16, 32}) {
        listImages_[ImageFolder].addFile(QStringLiteral(":/icons/folder-%1.png").arg(size));
        listImages_[ImageFile].addFile(QStringLiteral(":/icons/map-%1.png").arg(size));
    }
    createControls();
    createContextMenu();
}

void MainWindowWidget::createControls() {
    // The frame around the preview area holds the picture and the caption row under it; the
    // comment's label and box start lower by what the frame grows.
    const QRect templateFrame = dialogRect(180, 0, 175, 165);
    QRect previewFrame = templateFrame;
    previewFrame.setBottom(std::max(templateFrame.bottom(), captionRect().bottom() + 3));
    const int belowPreview = previewFrame.bottom() - templateFrame.bottom();

    // In the template's order, which is also the tab order.
    auto* upperList = new PaneListView(IdUpperList, this);
    upperList->setGeometry(dialogRect(5, 15, 170, 225));
    addControl(IdUpperList, upperList);

    auto* comment = new QPlainTextEdit(this);
    comment->setGeometry(dialogRect(180, 180, 175, 155).adjusted(0, belowPreview, 0, 0));
    comment->setLineWrapMode(QPlainTextEdit::NoWrap);
    comment->setTabChangesFocus(true);
    addControl(IdCommentBox, comment);

    auto* save = new QPushButton(this);
    save->setGeometry(dialogRect(360, 300, 75, 35));
    save->setAutoDefault(true);
    save->setText(wrapButtonText(uiText("&Enregistrer le commentaire"), save->fontMetrics(),
                                 save->width() - 12));
    connect(save, &QPushButton::clicked, this, [this] { sendCommand(IdSaveCommentButton); });
    addControl(IdSaveCommentButton, save);

    auto* lowerList = new PaneListView(IdLowerList, this);
    lowerList->setGeometry(dialogRect(5, 255, 170, 80));
    addControl(IdLowerList, lowerList);

    addControl(IdUpperPathLine, readOnlyLine(this, Qt::AlignLeft));
    control(IdUpperPathLine)->setGeometry(dialogRect(5, 5, 170, 10));

    frame(this)->setGeometry(previewFrame);
    frame(this)->setGeometry(dialogRect(360, 0, 165, 100));

    const struct {
        int id;
        QRect rect;
    } summaryLines[] = {
        {IdMapName, dialogRect(365, 10, 155, 10)},
        {IdAuthor, dialogRect(365, 20, 155, 10)},
    };
    for (const auto& line : summaryLines) {
        addControl(line.id, readOnlyLine(this, Qt::AlignLeft));
        control(line.id)->setGeometry(line.rect);
    }
    addControl(IdDescription, readOnlyText(this));
    control(IdDescription)->setGeometry(dialogRect(365, 35, 155, 50));
    addControl(IdPlayers, readOnlyLine(this, Qt::AlignLeft));
    control(IdPlayers)->setGeometry(dialogRect(365, 85, 155, 10));

    frame(this)->setGeometry(dialogRect(360, 100, 165, 190));
    addControl(IdLoadingTitle, readOnlyLine(this, Qt::AlignHCenter));
    control(IdLoadingTitle)->setGeometry(dialogRect(365, 110, 155, 10));
    addControl(IdLoadingSubtitle, readOnlyLine(this, Qt::AlignHCenter));
    control(IdLoadingSubtitle)->setGeometry(dialogRect(365, 121, 155, 10));
    addControl(IdLoadingText, readOnlyText(this));
    control(IdLoadingText)->setGeometry(dialogRect(365, 134, 155, 150));

    // The label may need more room than its template gives it with a wider font than the one
    // the template was drawn for; nothing lies to its right.
    auto* commentLabel = new QLabel(uiText("Commentaires :"), this);
    QRect labelRect = dialogRect(180, 170, 49, 8).translated(0, belowPreview);
    labelRect.setWidth(std::max(labelRect.width(), commentLabel->sizeHint().width()));
    commentLabel->setGeometry(labelRect);

    addControl(IdLowerPathLine, readOnlyLine(this, Qt::AlignLeft));
    control(IdLowerPathLine)->setGeometry(dialogRect(5, 245, 170, 10));

    // Below every control of the template, across the window.
    addControl(IdMapFacts, readOnlyLine(this, Qt::AlignLeft));
    control(IdMapFacts)->setGeometry(dialogRect(5, 340, 520, 10));

    auto* switchKey = new QShortcut(QKeySequence(Qt::Key_F4), this);
    connect(switchKey, &QShortcut::activated, this, &MainWindowWidget::switchPreview);
    auto* catalogueKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_K), this);
    connect(catalogueKey, &QShortcut::activated, this, &MainWindowWidget::catalogueRequested);
    auto* playKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F9), this);
    connect(playKey, &QShortcut::activated, this, [this] { sendCommand(CmdPlayMap); });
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
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        move(available.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    raise();
    activateWindow();
    focusControl(IdUpperList);
}

void MainWindowWidget::end() {
    if (ended_) {
        return;
    }
    ended_ = true;
    if (!closing_) {
        close();
    }
    emit ended();
}

QWidget* MainWindowWidget::control(int controlId) const {
    const auto found = controls_.find(controlId);
    return found == controls_.end() ? nullptr : found->second;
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

QRect MainWindowWidget::previewRect() const {
    return QRect(MinimapLeft, MinimapTop, MinimapWidth, MinimapHeight);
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
