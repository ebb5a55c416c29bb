#pragma once

#include <QRect>
#include <QSize>
#include <functional>
#include <map>

namespace tolvane {

// Where the main window's controls lie for a window size, worked out from measures of the
// texts alone, so that it needs no widget.

// What the layout needs to know of the window's font and texts.
struct LayoutInputs {
    int lineHeight = 1;        // one line of a text box
    int captionHeight = 1;     // the caption row under the preview picture
    int commentLabelWidth = 0; // the width the comment box's label asks for
    // How many lines (at least 1) the text of a box takes at the given width.
    std::function<int(int controlId, int width)> lineCount;
};

struct MainWindowLayout {
    std::map<int, QRect> controls; // by control id, every control of the window
    QRect previewFrame;            // around the picture and its caption
    QRect summaryFrame;            // around the name, author, description and players
    QRect loadingFrame;            // around the loading title, subtitle and text
    QRect commentLabel;
    QRect preview;        // the picture: 256 x 256 times previewScale
    QRect caption;        // the row under the picture
    int previewScale = 1; // whole, at least 1
    int panesGrowth = 0;  // how much wider than at the smallest size the panes are
    // For each short text box: whether it has room for all its lines.
    std::map<int, bool> wholeShortTexts;
};

// The window's smallest size: every control where the base layout, in dialog units, puts it.
QSize smallestMainWindow();

// The layout for a window of the given size; smaller than smallestMainWindow() is the same as
// smallestMainWindow(). The extra width goes first to the preview, a whole 256 pixels at a time
// while that leaves a third of it to the others, then half to the panes and half to the texts;
// the extra height goes to the preview as far as it grew, the rest of the column below it to
// the comment box, two thirds of the panes' to the upper one, and a third of the texts' to the
// summary, two to the loading texts. In each frame of texts, every short text takes as many
// lines as it needs, within the room the long text of that frame leaves it.
MainWindowLayout layOutMainWindow(QSize window, const LayoutInputs& inputs);

} // namespace tolvane
