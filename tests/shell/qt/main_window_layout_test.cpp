#include "shell/qt/dialogunits.h"
#include "shell/qt/main_window_layout.h"
#include "shell/windowsystem.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace tolvane {
namespace {

constexpr int Line = 13;

// Inputs of a font whose lines are 13 pixels high, with texts of the given line counts (1 for
// the boxes not named).
LayoutInputs inputsWithLines(std::map<int, int> lines = {}) {
    LayoutInputs inputs;
    inputs.lineHeight = Line;
    inputs.captionHeight = 17;
    inputs.commentLabelWidth = 60;
    inputs.lineCount = [lines](int controlId, int) {
        const auto found = lines.find(controlId);
        return found == lines.end() ? 1 : found->second;
    };
    return inputs;
}

// Every rectangle of the layout that must not overlap another, by name.
std::vector<std::pair<std::string, QRect>> placed(const MainWindowLayout& layout) {
    std::vector<std::pair<std::string, QRect>> rects;
    for (const auto& [id, rect] : layout.controls) {
        rects.emplace_back("control " + std::to_string(id), rect);
    }
    rects.emplace_back("comment label", layout.commentLabel);
    rects.emplace_back("caption", layout.caption);
    rects.emplace_back("preview", layout.preview);
    return rects;
}

TEST(MainWindowLayout, TheSmallestWindowIsTheBaseLayout) {
    const std::map<int, QRect> base = {
        {IdUpperPathLine, dialogRect(5, 5, 170, 10)},
        {IdUpperList, dialogRect(5, 15, 170, 225)},
        {IdLowerPathLine, dialogRect(5, 245, 170, 10)},
        {IdLowerList, dialogRect(5, 255, 170, 80)},
        {IdMapName, dialogRect(365, 10, 155, 10)},
        {IdAuthor, dialogRect(365, 20, 155, 10)},
        {IdDescription, dialogRect(365, 35, 155, 50)},
        {IdPlayers, dialogRect(365, 85, 155, 10)},
        {IdLoadingTitle, dialogRect(365, 110, 155, 10)},
        {IdLoadingSubtitle, dialogRect(365, 121, 155, 10)},
        {IdLoadingText, dialogRect(365, 134, 155, 150)},
        {IdSaveCommentButton, dialogRect(360, 300, 75, 35)},
        {IdMapFacts, dialogRect(5, 340, 520, 10)},
    };
    EXPECT_EQ(smallestMainWindow(), QSize(798, 572));
    // Smaller than the smallest window is the smallest window.
    for (const QSize size : {QSize(798, 572), QSize(500, 300)}) {
        const MainWindowLayout layout = layOutMainWindow(size, inputsWithLines());
        for (const auto& [id, rect] : base) {
            EXPECT_EQ(layout.controls.at(id), rect) << "control " << id << " at " << size.width();
        }
        EXPECT_EQ(layout.preview, QRect(MinimapLeft, MinimapTop, 256, 256));
        EXPECT_EQ(layout.previewScale, 1);
        EXPECT_EQ(layout.panesGrowth, 0);
        // The comment box starts below the caption and ends where the base layout says.
        const QRect comment = layout.controls.at(IdCommentBox);
        EXPECT_GT(comment.top(), layout.caption.bottom());
        EXPECT_EQ(comment.bottom(), dialogRect(180, 180, 175, 155).bottom());
        EXPECT_EQ(layout.commentLabel.width(), 74) << "the base layout's, wider than asked";
    }
    // A label that asks for more room than the base layout gives it has it.
    LayoutInputs wideLabel = inputsWithLines();
    wideLabel.commentLabelWidth = 120;
    EXPECT_EQ(layOutMainWindow(QSize(798, 572), wideLabel).commentLabel.width(), 120);
}

TEST(MainWindowLayout, ALargerWindowGrowsThePreviewByWholeMultiplesAndOverlapsNothing) {
    const struct {
        QSize window;
        int scale;
    } cases[] = {
        {{798, 572}, 1},   {{1000, 700}, 1},  {{1280, 1024}, 2},
        {{1920, 1080}, 2}, {{2560, 1440}, 4}, {{3840, 2160}, 7},
    };
    const MainWindowLayout smallest = layOutMainWindow(QSize(798, 572), inputsWithLines());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window.width());
        const MainWindowLayout layout = layOutMainWindow(c.window, inputsWithLines());
        EXPECT_EQ(layout.previewScale, c.scale);
        EXPECT_EQ(layout.preview.size(), QSize(256 * c.scale, 256 * c.scale));
        EXPECT_TRUE(layout.previewFrame.contains(layout.preview));
        EXPECT_TRUE(layout.previewFrame.contains(layout.caption));
        EXPECT_EQ(layout.caption.top(), layout.preview.bottom() + 3);
        EXPECT_LT(layout.caption.bottom(), layout.commentLabel.top());
        for (const int id : {IdMapName, IdAuthor, IdDescription, IdPlayers}) {
            EXPECT_TRUE(layout.summaryFrame.contains(layout.controls.at(id))) << id;
        }
        for (const int id : {IdLoadingTitle, IdLoadingSubtitle, IdLoadingText}) {
            EXPECT_TRUE(layout.loadingFrame.contains(layout.controls.at(id))) << id;
        }
        if (c.window.width() >= 1280) {
            for (const int id :
                 {IdUpperList, IdLowerList, IdCommentBox, IdDescription, IdLoadingText}) {
                EXPECT_GT(layout.controls.at(id).width(), smallest.controls.at(id).width()) << id;
                EXPECT_GT(layout.controls.at(id).height(), smallest.controls.at(id).height()) << id;
            }
        }
        // Nothing overlaps anything else or leaves the window.
        const auto rects = placed(layout);
        for (size_t i = 0; i < rects.size(); ++i) {
            EXPECT_TRUE(QRect(QPoint(0, 0), c.window).contains(rects[i].second)) << rects[i].first;
            for (size_t j = i + 1; j < rects.size(); ++j) {
                EXPECT_FALSE(rects[i].second.intersects(rects[j].second))
                    << rects[i].first << " and " << rects[j].first;
            }
        }
    }
}

// A loading title of six lines takes them all from the room the loading text leaves unused; a
// long loading text leaves it only as many lines as a short text may take at most (four), and
// keeps the rest.
TEST(MainWindowLayout, AShortTextGrowsByWholeLinesWithinWhatTheLongTextLeaves) {
    const QRect title = dialogRect(365, 110, 155, 10);
    const QRect text = dialogRect(365, 134, 155, 150);
    const struct {
        int textLines;
        int titleGrowth; // in lines
        bool whole;
    } cases[] = {
        {1, 5, true},
        {100, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.textLines);
        const MainWindowLayout layout = layOutMainWindow(
            QSize(798, 572), inputsWithLines({{IdLoadingTitle, 6}, {IdLoadingText, c.textLines}}));
        const QRect titleShown = layout.controls.at(IdLoadingTitle);
        EXPECT_EQ(titleShown.height(), title.height() + c.titleGrowth * Line);
        EXPECT_EQ(layout.wholeShortTexts.at(IdLoadingTitle), c.whole);
        EXPECT_TRUE(layout.wholeShortTexts.at(IdLoadingSubtitle));
        EXPECT_EQ(layout.controls.at(IdLoadingSubtitle).top(),
                  dialogRect(365, 121, 155, 10).top() + c.titleGrowth * Line);
        const QRect textShown = layout.controls.at(IdLoadingText);
        EXPECT_EQ(textShown.height(), text.height() - c.titleGrowth * Line);
        EXPECT_EQ(textShown.bottom(), text.bottom());
        EXPECT_EQ(layout.controls.at(IdMapName), dialogRect(365, 10, 155, 10))
            << "the other frame is not touched";
    }
}

} // namespace
} // namespace tolvane
