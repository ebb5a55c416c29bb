#include "shell/qt/text_boxes.h"

#include <QFontMetricsF>
#include <QGroupBox>
#include <QLineEdit>
#include <QPainter>
#include <QResizeEvent>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextLayout>
#include <QtMath>
#include <algorithm>

namespace tolvane {

namespace {

// Read-only text controls show what lies under them (the window, a frame), as the window's
// own texts do.
void useWindowBackground(QWidget* widget) {
    QPalette colours = widget->palette();
    colours.setBrush(QPalette::Base, Qt::transparent);
    widget->setPalette(colours);
}

} // namespace

TextBox::TextBox(QWidget* parent, bool shortText, Qt::Alignment alignment)
    : QPlainTextEdit(parent), shortText_(shortText) {
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QTextOption option = document()->defaultTextOption();
    option.setAlignment(alignment);
    document()->setDefaultTextOption(option);
}

void TextBox::resizeEvent(QResizeEvent* event) {
    keepWholeLines();
    QPlainTextEdit::resizeEvent(event);
}

bool TextBox::viewportEvent(QEvent* event) {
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

void TextBox::keepWholeLines() {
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

ElidingLine::ElidingLine(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textChanged, this, &ElidingLine::showWholeTextInToolTip);
}

QRect ElidingLine::textRoom() const {
    QStyleOptionFrame option;
    initStyleOption(&option);
    // QLineEdit keeps 2 pixels at each side of its text.
    return style()
        ->subElementRect(QStyle::SE_LineEditContents, &option, this)
        .marginsRemoved(textMargins())
        .adjusted(2, 0, -2, 0);
}

bool ElidingLine::isElided() const {
    return fontMetrics().horizontalAdvance(text()) > textRoom().width();
}

void ElidingLine::showWholeTextInToolTip() {
    setToolTip(isElided() ? text() : QString());
}

void ElidingLine::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    showWholeTextInToolTip();
}

void ElidingLine::paintEvent(QPaintEvent* event) {
    if (hasFocus() || !isElided()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const QRect room = textRoom();
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(room, static_cast<int>(alignment() | Qt::AlignVCenter),
                     fontMetrics().elidedText(text(), Qt::ElideRight, room.width()));
}

QLineEdit* readOnlyLine(QWidget* parent, Qt::Alignment alignment) {
    auto* line = new ElidingLine(parent);
    line->setReadOnly(true);
    line->setFrame(false);
    line->setAlignment(alignment);
    line->setFocusPolicy(Qt::ClickFocus);
    line->setTextMargins(0, 0, 0, 0);
    useWindowBackground(line);
    return line;
}

QPlainTextEdit* readOnlyText(QWidget* parent, bool shortText, Qt::Alignment alignment) {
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

int lineHeight(const QFont& font) {
    return qCeil(QFontMetricsF(font).height());
}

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

} // namespace tolvane
