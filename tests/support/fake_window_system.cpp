#include "tests/support/fake_window_system.h"

#include <algorithm>
#include <utility>

namespace tolvane::test {

namespace {

std::string pointText(Point point) {
    return std::to_string(point.x) + "," + std::to_string(point.y);
}

// An index that follows the removal of item removed: -1 when it was that item, one less when
// it came after it.
int indexAfterRemoval(int index, int removed) {
    if (index == removed) {
        return -1;
    }
    // An index of -1 (none) stays -1, because the item removed is at least 0.
    return index > removed ? index - 1 : index;
}

} // namespace

std::string FakeWindowSystem::selectedText(int listView) {
    // selected gets no upper check here: insert, delete and select keep it within texts, and a
    // test that writes it through list() has to do the same.
    const ListView& view = lists_[listView];
    return view.selected < 0 ? std::string() : view.texts[view.selected];
}

void FakeWindowSystem::setControlText(int controlId, std::string_view utf8Text) {
    texts_[controlId] = std::string(utf8Text);
}

std::string FakeWindowSystem::controlText(int controlId) {
    return texts_[controlId];
}

bool FakeWindowSystem::validIndex(int listView, int index) {
    return index >= 0 && static_cast<size_t>(index) < lists_[listView].texts.size();
}

void FakeWindowSystem::listDeleteAll(int listView) {
    ListView& view = lists_[listView];
    view.texts.clear();
    view.images.clear();
    view.toolTips.clear();
    view.selected = -1;
    view.alsoSelected.clear();
    view.selectionMark = -1;
}

void FakeWindowSystem::listInsertItem(int listView, int index, std::string_view text, int image) {
    ListView& view = lists_[listView];
    const size_t position = std::min(static_cast<size_t>(std::max(index, 0)), view.texts.size());
    view.texts.insert(view.texts.begin() + static_cast<std::ptrdiff_t>(position),
                      std::string(text));
    view.images.insert(view.images.begin() + static_cast<std::ptrdiff_t>(position), image);
    view.toolTips.insert(view.toolTips.begin() + static_cast<std::ptrdiff_t>(position), "");
    const int inserted = static_cast<int>(position);
    if (view.selected >= inserted) {
        ++view.selected;
    }
    if (view.selectionMark >= inserted) {
        ++view.selectionMark;
    }
}

void FakeWindowSystem::listDeleteItem(int listView, int index) {
    if (!validIndex(listView, index)) {
        return;
    }
    ListView& view = lists_[listView];
    view.texts.erase(view.texts.begin() + index);
    view.images.erase(view.images.begin() + index);
    view.toolTips.erase(view.toolTips.begin() + index);
    view.selected = indexAfterRemoval(view.selected, index);
    view.selectionMark = indexAfterRemoval(view.selectionMark, index);
    std::vector<int> others;
    for (const int other : view.alsoSelected) {
        if (const int kept = indexAfterRemoval(other, index); kept >= 0) {
            others.push_back(kept);
        }
    }
    view.alsoSelected = others;
}

void FakeWindowSystem::listSetItemText(int listView, int index, std::string_view text) {
    if (validIndex(listView, index)) {
        lists_[listView].texts[index] = std::string(text);
    }
}

void FakeWindowSystem::listSetItemToolTip(int listView, int index, std::string_view text) {
    if (validIndex(listView, index)) {
        lists_[listView].toolTips[index] = std::string(text);
    }
}

void FakeWindowSystem::listSelectItem(int listView, int index) {
    if (!validIndex(listView, index)) {
        return;
    }
    ListView& view = lists_[listView];
    const int previous = view.selected;
    view.selectionMark = index;
    view.alsoSelected.clear();
    if (previous == index) {
        return;
    }
    view.selected = index;
    if (events_ != nullptr) {
        if (previous >= 0) {
            events_->onItemChanged(listView, previous, false);
        }
        events_->onItemChanged(listView, index, true);
    }
}

void FakeWindowSystem::listEnsureVisible(int listView, int index) {
    lists_[listView].lastEnsuredVisible = index;
}

int FakeWindowSystem::listSelectedItem(int listView) {
    return lists_[listView].selected;
}

std::vector<int> FakeWindowSystem::listSelectedItems(int listView) {
    const ListView& view = lists_[listView];
    std::vector<int> items = view.alsoSelected;
    if (view.selected >= 0) {
        items.push_back(view.selected);
    }
    std::sort(items.begin(), items.end());
    items.erase(std::unique(items.begin(), items.end()), items.end());
    return items;
}

void FakeWindowSystem::selectAlso(int listView, int index) {
    if (!validIndex(listView, index)) {
        return;
    }
    ListView& view = lists_[listView];
    if (view.selected >= 0 && view.selected != index) {
        view.alsoSelected.push_back(view.selected);
    }
    view.selected = index;
    view.selectionMark = index;
    if (events_ != nullptr) {
        events_->onItemChanged(listView, index, true);
    }
}

int FakeWindowSystem::listSelectionMark(int listView) {
    return lists_[listView].selectionMark;
}

void FakeWindowSystem::listEditLabel(int listView, int index) {
    if (validIndex(listView, index)) {
        labelEdits.emplace_back(listView, index);
    }
}

uint32_t FakeWindowSystem::listHitTest(int listView, Point clientPoint) {
    lastHitTestPoint = clientPoint;
    // Uses find rather than operator[], so that asking adds no entry and a list without flags
    // gives HitOutside.
    const auto found = hitFlags.find(listView);
    return found == hitFlags.end() ? HitOutside : found->second;
}

Point FakeWindowSystem::listItemPosition(int listView, int index) {
    // Any id other than IdLowerList gets the upper origin, and the index is not checked. Item 3 of
    // the upper list is at 8, 24 + 3 * 17 = 75.
    const Point origin = listView == IdLowerList ? LowerListOrigin : UpperListOrigin;
    return Point{origin.x, origin.y + index * ItemHeight};
}

void FakeWindowSystem::setFocus(int controlId) {
    if (focusedControl == controlId) {
        return;
    }
    // Set before the notification, so a handler that focuses the same control again returns at
    // once instead of recursing.
    focusedControl = controlId;
    if (events_ != nullptr && (controlId == IdUpperList || controlId == IdLowerList)) {
        events_->onSetFocus(controlId);
    }
}

MessageBoxAnswer FakeWindowSystem::messageBox(WindowToken owner, std::string_view text,
                                              std::string_view caption, MessageBoxKind kind) {
    // Recorded before the hook runs, so the hook can already look at this box.
    messageBoxes.push_back({owner, std::string(text), std::string(caption), kind});
    if (whileMessageBoxOpen) {
        // The exchange empties the member before the call, so the hook runs once even if it opens
        // another message box, and it may install a new hook for a later one. The answer is picked
        // afterwards, so the hook can still add one to the script.
        std::exchange(whileMessageBoxOpen, nullptr)();
    }
    if (!messageBoxAnswers.empty()) {
        const MessageBoxAnswer answer = messageBoxAnswers.front();
        messageBoxAnswers.pop_front();
        return answer;
    }
    return kind == MessageBoxKind::YesNoQuestion ? MessageBoxAnswer::No : MessageBoxAnswer::Ok;
}

void FakeWindowSystem::showContextMenu(Point clientPoint) {
    contextMenus.push_back(clientPoint);
    calls.push_back("showContextMenu " + pointText(clientPoint));
}

void FakeWindowSystem::openNewFolderDialog(
    std::function<void(const std::string& name)> onValidate) {
    newFolderDialogs.push_back(std::move(onValidate));
}

void FakeWindowSystem::openSearchDialog(
    int initialField, SearchChoices initialChoices,
    std::function<void(int field, const std::string& text, SearchChoices choices,
                       WindowToken dialog)>
        onSearch) {
    auto asOpened = [onSearch, initialChoices](int field, const std::string& text,
                                               WindowToken dialog) {
        onSearch(field, text, initialChoices, dialog);
    };
    searchDialogs.push_back({initialField, initialChoices, asOpened, std::move(onSearch)});
}

void FakeWindowSystem::beginDragImage(int listView, int index, Point clientPoint) {
    dragImageShown = true;
    calls.push_back("beginDragImage " + std::to_string(listView) + " " + std::to_string(index) +
                    " " + pointText(clientPoint));
}

void FakeWindowSystem::moveDragImage(Point clientPoint) {
    calls.push_back("moveDragImage " + pointText(clientPoint));
}

void FakeWindowSystem::endDragImage() {
    dragImageShown = false;
    calls.push_back("endDragImage");
}

void FakeWindowSystem::captureMouse() {
    mouseCaptured = true;
    calls.push_back("captureMouse");
}

void FakeWindowSystem::releaseMouse() {
    mouseCaptured = false;
    calls.push_back("releaseMouse");
}

void FakeWindowSystem::setMinimapDetails(std::span<const StartMarker> markers,
                                         std::string_view note) {
    startMarkers.assign(markers.begin(), markers.end());
    minimapNote = note;
}

void FakeWindowSystem::showDropTarget(int controlId, bool shown) {
    // Switching any control off clears the mark, whichever control held it; the log line still
    // names the id passed in.
    dropTarget = shown ? controlId : 0;
    calls.push_back("showDropTarget " + std::to_string(controlId) + (shown ? " on" : " off"));
}

void FakeWindowSystem::setCustomPreview(const uint8_t* pixels, int width, int height,
                                        std::string_view note) {
    ++customPreviewCalls;
    customPreviewNote = note;
    customPreviewWidth = pixels == nullptr ? 0 : width;
    customPreviewHeight = pixels == nullptr ? 0 : height;
    // Null pixels give an empty range and so clear the stored preview; no offset is added to a
    // null pointer. Otherwise four bytes per pixel are copied, 262144 for 256 by 256, multiplied
    // as size_t so that the product does not overflow an int.
    customPreviewPixels.assign(pixels, pixels == nullptr
                                           ? pixels
                                           : pixels + static_cast<size_t>(width) *
                                                          static_cast<size_t>(height) * 4);
}

void FakeWindowSystem::drawMinimap(const uint8_t* pixels) {
    ++minimapDraws;
    // Unlike setCustomPreview this takes no null: pixels must hold the full minimap at four bytes
    // per pixel.
    minimapPixels.assign(pixels, pixels + static_cast<size_t>(MinimapWidth) * MinimapHeight * 4);
}

} // namespace tolvane::test
