#include "shell/qt/main_window_layout.h"

#include "shell/qt/dialogunits.h"
#include "shell/windowsystem.h"

#include <algorithm>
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

// A base-layout rectangle moved by (dx, dy) and grown by (dw, dh).
QRect moved(QRect rect, int dx, int dy, int dw, int dh) {
    return rect.translated(dx, dy).adjusted(0, 0, dw, dh);
}

// One frame of texts: its short boxes and its long one, from the top.
struct TextStack {
    QRect frame;
    std::vector<std::pair<int, QRect>> boxes; // control id and base-layout rectangle
    int longId;
};

// Places a frame of texts moved right by left and down by down, grown by (growth, frameGrowth):
// every short text as many lines as it needs, the long one below them (or between them) the
// height that is left. Returns the frame's rectangle.
QRect stackTexts(const TextStack& stack, int left, int down, int growth, int frameGrowth,
                 const LayoutInputs& inputs, MainWindowLayout& layout) {
    const QRect frame = moved(stack.frame, left, down, growth, frameGrowth);
    const int line = inputs.lineHeight;
    // The extra lines each short text needs; none for the long one.
    std::vector<int> wanted;
    int longHeight = 0;
    int longNeeds = 0;
    for (const auto& [id, rect] : stack.boxes) {
        const bool isLong = id == stack.longId;
        // The short boxes keep 2 pixels free at either side, as a one-line field does.
        const int width = rect.width() + growth - (isLong ? 0 : 4);
        const int lines = inputs.lineCount(id, width);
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
    std::vector<int> given(stack.boxes.size(), 0);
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
    for (size_t i = 0; i < stack.boxes.size(); ++i) {
        const auto& [id, rect] = stack.boxes[i];
        const bool isLong = id == stack.longId;
        const int grown = isLong ? frameGrowth - taken : given[i] * line;
        if (!isLong) {
            layout.wholeShortTexts[id] = given[i] >= wanted[i];
        }
        layout.controls[id] = moved(rect, left, down, growth, grown);
        down += grown;
    }
    return frame;
}

} // namespace

QSize smallestMainWindow() {
    // The base layout's 341 units of height, and one line for the map's facts below them.
    return dialogSize(532, 352);
}

MainWindowLayout layOutMainWindow(QSize window, const LayoutInputs& inputs) {
    MainWindowLayout layout;
    const QSize smallest = smallestMainWindow();
    const int extraWidth = std::max(0, window.width() - smallest.width());
    const int extraHeight = std::max(0, window.height() - smallest.height());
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
    layout.panesGrowth = panesGrowth;
    std::map<int, QRect>& controls = layout.controls;

    // The panes.
    controls[IdUpperPathLine] = moved(dialogRect(5, 5, 170, 10), 0, 0, panesGrowth, 0);
    controls[IdUpperList] = moved(dialogRect(5, 15, 170, 225), 0, 0, panesGrowth, upperGrowth);
    controls[IdLowerPathLine] = moved(dialogRect(5, 245, 170, 10), 0, upperGrowth, panesGrowth, 0);
    controls[IdLowerList] =
        moved(dialogRect(5, 255, 170, 80), 0, upperGrowth, panesGrowth, extraHeight - upperGrowth);

    // The preview and the comment box below it.
    layout.previewScale = scale;
    layout.preview =
        QRect(MinimapLeft + panesGrowth, MinimapTop, MinimapWidth * scale, MinimapHeight * scale);
    layout.caption = QRect(layout.preview.left(), layout.preview.bottom() + 3,
                           layout.preview.width(), inputs.captionHeight);
    // The frame around the preview area holds the picture and the caption row under it; the
    // comment's label and box start lower by what the frame grows.
    QRect previewFrame =
        moved(dialogRect(180, 0, 175, 165), panesGrowth, 0, previewGrowth, previewGrowth);
    const int frameBottom = previewFrame.bottom();
    previewFrame.setBottom(std::max(frameBottom, layout.caption.bottom() + 3));
    layout.previewFrame = previewFrame;
    const int commentDown = previewGrowth + previewFrame.bottom() - frameBottom;
    // The label may need more room than the base layout gives it with a wider font than the
    // one the layout was drawn for; nothing lies to its right.
    QRect label = dialogRect(180, 170, 49, 8);
    label.setWidth(std::max(label.width(), inputs.commentLabelWidth));
    layout.commentLabel = moved(label, panesGrowth, commentDown, 0, 0);
    controls[IdCommentBox] = moved(dialogRect(180, 180, 175, 155), panesGrowth, commentDown,
                                   previewGrowth, extraHeight - commentDown);

    // The texts, in a frame each.
    const TextStack summary{dialogRect(360, 0, 165, 100),
                            {{IdMapName, dialogRect(365, 10, 155, 10)},
                             {IdAuthor, dialogRect(365, 20, 155, 10)},
                             {IdDescription, dialogRect(365, 35, 155, 50)},
                             {IdPlayers, dialogRect(365, 85, 155, 10)}},
                            IdDescription};
    const TextStack loading{dialogRect(360, 100, 165, 190),
                            {{IdLoadingTitle, dialogRect(365, 110, 155, 10)},
                             {IdLoadingSubtitle, dialogRect(365, 121, 155, 10)},
                             {IdLoadingText, dialogRect(365, 134, 155, 150)}},
                            IdLoadingText};
    layout.summaryFrame =
        stackTexts(summary, textsLeft, 0, textsGrowth, summaryGrowth, inputs, layout);
    layout.loadingFrame =
        stackTexts(loading, textsLeft, summaryGrowth, textsGrowth, loadingGrowth, inputs, layout);
    controls[IdSaveCommentButton] =
        moved(dialogRect(360, 300, 75, 35), textsLeft, extraHeight, 0, 0);
    controls[IdMapFacts] = moved(dialogRect(5, 340, 520, 10), 0, extraHeight, extraWidth, 0);
    return layout;
}

} // namespace tolvane
