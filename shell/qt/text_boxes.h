#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>
#include <Qt>

class QFont;
class QFontMetrics;
class QGroupBox;
class QString;
class QWidget;

namespace tolvane {

// The main window's text controls: the boxes that show a map's texts, the one-line fields of
// the paths and facts, the frames around them, and the measures the layout takes of them.

// A text box that never shows a line cut through: what its height leaves below its last whole
// line stays blank, and the rest of a long text scrolls. A box of short texts places its lines
// in its height as a one-line field does.
class TextBox : public QPlainTextEdit {
  public:
    TextBox(QWidget* parent, bool shortText, Qt::Alignment alignment = Qt::AlignLeft);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;

  private:
    void keepWholeLines();

    bool shortText_;
    bool wholeLines_ = false; // the viewport is its whole lines and one pixel
};

// A one-line field that shows a text too long for it cut at its end with an ellipsis and the
// whole text in its tooltip, as a label does; with the focus it scrolls as any line does, so
// that the whole text can be selected.
class ElidingLine : public QLineEdit {
    Q_OBJECT

  public:
    explicit ElidingLine(QWidget* parent);

    // Whether the text is too wide for the line.
    bool isElided() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QRect textRoom() const;
    void showWholeTextInToolTip();
};

// A read-only ElidingLine without a frame over the window's background.
QLineEdit* readOnlyLine(QWidget* parent, Qt::Alignment alignment);

// A read-only TextBox without a frame over the window's background; shortText: a box for a
// text of a line or so.
QPlainTextEdit* readOnlyText(QWidget* parent, bool shortText,
                             Qt::Alignment alignment = Qt::AlignLeft);

// A frame without a title that never takes the focus.
QGroupBox* frame(QWidget* parent);

// Breaks a button's text into lines at blanks so that each line fits the width, as a
// multi-line push button shows it. The mnemonic marker takes no room.
QString wrapButtonText(const QString& text, const QFontMetrics& metrics, int width);

// The height of one line of text in a text box, as the box lays its lines out.
int lineHeight(const QFont& font);

// How many lines a text takes in a box of the given width, wrapped as the boxes wrap it; at
// least 1.
int wrappedLineCount(const QString& text, const QFont& font, int width);

} // namespace tolvane
