#pragma once

#include "shell/windowsystem.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tolvane::test {

// A recording WindowSystem for headless tests. It emulates the two list views (items, images,
// selection, selection mark) and raises onItemChanged / onSetFocus on the registered events
// synchronously, as the real list views do; it keeps control texts, answers message boxes from
// a script, captures the callbacks of the small dialogs so a test can fire them, returns hit
// flags the test sets, and logs drag, capture and menu calls.
class FakeWindowSystem : public WindowSystem {
  public:
    struct ListView {
        std::vector<std::string> texts;    // item i's text
        std::vector<int> images;           // item i's image
        std::vector<std::string> toolTips; // item i's own tooltip, "" for none
        int selected = -1;                 // the selected (and focused) item, or -1
        std::vector<int> alsoSelected;     // the other selected items (Ctrl and Shift)
        int selectionMark = -1;            // the item that last took the selection, or -1
        int lastEnsuredVisible = -1;       // the last index scrolled into view
    };

    struct MessageBoxCall {
        WindowToken owner;
        std::string text;
        std::string caption;
        MessageBoxKind kind;
    };

    struct SearchDialog {
        int initialField;
        SearchChoices initialChoices;
        // An OK with the check boxes as they opened, or as the test sets them.
        std::function<void(int field, const std::string& text, WindowToken dialog)> onSearch;
        std::function<void(int field, const std::string& text, SearchChoices choices,
                           WindowToken dialog)>
            onSearchWith;
    };

    // Events receive the synchronous notifications; null sends none.
    void setEvents(MainWindowEvents* events) { events_ = events; }

    ListView& list(int listView) { return lists_[listView]; }
    const std::vector<std::string>& itemTexts(int listView) { return lists_[listView].texts; }
    // The selected item's text, or "" when nothing is selected.
    std::string selectedText(int listView);
    // The user adds item index to the selection (Ctrl with a click): it becomes the current
    // item and raises onItemChanged; the others stay selected.
    void selectAlso(int listView, int index);

    // The notices shown (text, with "Annuler"), in order.
    std::vector<std::pair<std::string, bool>> notices;
    std::vector<std::string> collectionChoices; // the last folders setFolderChoices gave
    std::vector<std::string> recentChoices;
    std::vector<int> pathLineEdits; // the path lines whose editor was opened
    bool controlKey = false;        // what controlKeyHeld answers

    // Scripted answers, used in order; with none left a question gets No and a warning gets Ok.
    std::deque<MessageBoxAnswer> messageBoxAnswers;
    std::vector<MessageBoxCall> messageBoxes;
    // Runs while a message box is open, before it is answered: what the user does meanwhile in
    // the windows the box leaves usable.
    std::function<void()> whileMessageBoxOpen;

    // Open small dialogs, in the order they were opened; a test calls their callbacks.
    std::vector<std::function<void(const std::string&)>> newFolderDialogs;
    std::vector<SearchDialog> searchDialogs;

    // Hit flags that listHitTest returns per list view (HitOutside when not set), and the last
    // point it was asked about.
    std::map<int, uint32_t> hitFlags;
    Point lastHitTestPoint;

    // Where a label editor was opened: (list view, index) pairs.
    std::vector<std::pair<int, int>> labelEdits;

    // Drag, capture, menu and cursor calls, one line each, e.g. "captureMouse".
    std::vector<std::string> calls;
    bool mouseCaptured = false;
    bool dragImageShown = false;
    int dropTarget = 0; // the control marked as a drop's destination, or 0

    Point cursor;                    // what cursorPosition returns
    std::vector<Point> contextMenus; // where the context menu was shown
    int focusedControl = 0;          // the control that has the keyboard focus
    bool busyCursor = false;
    bool mainWindowEnded = false;
    int minimapDraws = 0;
    std::vector<uint8_t> minimapPixels; // the last pixels drawn
    int customPreviewCalls = 0;
    std::vector<uint8_t> customPreviewPixels; // the last custom preview set; empty for none
    int customPreviewWidth = 0;
    int customPreviewHeight = 0;
    std::string customPreviewNote;         // why the custom preview set cannot be shown
    std::vector<StartMarker> startMarkers; // the last markers set over the minimap
    std::string minimapNote;               // why the minimap is empty
    std::vector<ShownFact> factsDetails;   // the facts line's tooltip: its facts
    std::vector<ShownForce> lobbyForces;   // and the lobby's forces
    std::optional<bool> previewChoice;     // the last choice set, none before any
    std::string title;                     // the main window's title
    std::map<int, bool> menuChecks;        // the check items of the menu, by command

    // WindowSystem
    void setControlText(int controlId, std::string_view utf8Text) override;
    std::string controlText(int controlId) override;
    void listDeleteAll(int listView) override;
    void listInsertItem(int listView, int index, std::string_view text, int image) override;
    void listDeleteItem(int listView, int index) override;
    void listSetItemText(int listView, int index, std::string_view text) override;
    void listSetItemToolTip(int listView, int index, std::string_view text) override;
    void listSelectItem(int listView, int index) override;
    void listEnsureVisible(int listView, int index) override;
    int listSelectedItem(int listView) override;
    std::vector<int> listSelectedItems(int listView) override;
    int listSelectionMark(int listView) override;
    void listEditLabel(int listView, int index) override;
    uint32_t listHitTest(int listView, Point clientPoint) override;
    Point listItemPosition(int listView, int index) override;
    void setFocus(int controlId) override;
    MessageBoxAnswer messageBox(WindowToken owner, std::string_view text, std::string_view caption,
                                MessageBoxKind kind) override;
    void showContextMenu(Point clientPoint) override;
    Point cursorPosition() override { return cursor; }
    void setBusyCursor(bool busy) override { busyCursor = busy; }
    void openNewFolderDialog(std::function<void(const std::string& name)> onValidate) override;
    void openSearchDialog(int initialField, SearchChoices initialChoices,
                          std::function<void(int field, const std::string& text,
                                             SearchChoices choices, WindowToken dialog)>
                              onSearch) override;
    void setMenuCheck(int commandId, bool checked) override { menuChecks[commandId] = checked; }
    void beginDragImage(int listView, int index, Point clientPoint) override;
    void moveDragImage(Point clientPoint) override;
    void endDragImage() override;
    void captureMouse() override;
    void releaseMouse() override;
    bool controlKeyHeld() override { return controlKey; }
    void showDropTarget(int controlId, bool shown) override;
    void drawMinimap(const uint8_t* pixels) override;
    void setMinimapDetails(std::span<const StartMarker> markers, std::string_view note) override;
    void setCustomPreview(const uint8_t* pixels, int width, int height,
                          std::string_view note) override;
    void setPreviewChoice(bool customPreview) override { previewChoice = customPreview; }
    void setWindowTitle(std::string_view utf8Title) override { title = utf8Title; }
    void showNotice(std::string_view text, bool offersUndo) override {
        notices.emplace_back(std::string(text), offersUndo);
    }
    void setFolderChoices(const std::vector<std::string>& collection,
                          const std::vector<std::string>& recent) override {
        collectionChoices = collection;
        recentChoices = recent;
    }
    void editPathLine(int pathLineId) override { pathLineEdits.push_back(pathLineId); }
    void setFactsDetails(std::span<const ShownFact> facts,
                         std::span<const ShownForce> forces) override {
        factsDetails.assign(facts.begin(), facts.end());
        lobbyForces.assign(forces.begin(), forces.end());
    }
    void endMainWindow() override { mainWindowEnded = true; }

    // Item positions that listItemPosition reports: the list's origin plus index rows.
    static constexpr Point UpperListOrigin{8, 24};
    static constexpr Point LowerListOrigin{8, 414};
    static constexpr int ItemHeight = 17;

  private:
    bool validIndex(int listView, int index);

    MainWindowEvents* events_ = nullptr;
    std::map<int, ListView> lists_;
    std::map<int, std::string> texts_;
};

} // namespace tolvane::test
