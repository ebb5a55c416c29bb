#include "shell/main_window.h"

#include "platform/filesystem.h"
#include "platform/path_steps.h"
#include "shell/catalogue_marks.h"
#include "shell/comments.h"
#include "shell/file_operations.h"
#include "shell/folder_choices.h"
#include "shell/folder_pane.h"
#include "shell/listing_choices.h"
#include "shell/map_search.h"
#include "shell/map_summary.h"
#include "shell/play_map.h"
#include "shell/session.h"
#include "shell/undo.h"

#include <memory>

namespace tolvane {

MainWindow::MainWindow(WindowSystem& window, ShellState& state) : window_(window), state_(state) {}

void MainWindow::onInit() {
    const std::string startFolder = currentDirectory();
    state_.listing = loadListingChoices(state_.settingsPath);
    window_.setMenuCheck(CmdSortNumbers, state_.listing.numbersByValue);
    window_.setMenuCheck(CmdHideDotEntries, state_.listing.hideDotEntries);
    listFolder(shell(), IdUpperList, startFolder);
    listFolder(shell(), IdLowerList, startFolder);
    state_.shownMap.reset();
    state_.shownComment.clear();
    window_.setPreviewChoice(customPreviewChosen(state_.settingsPath));
    state_.escapeQuits = escapeQuitsIn(state_.settingsPath);
    window_.setMenuCheck(CmdToggleEscapeQuits, state_.escapeQuits);
    loadMapSummary(SummaryContext{window_, state_.upperPane.folder, state_.settingsPath}, nullptr);
    window_.setFocus(IdUpperList);
    if (state_.resumeSession) {
        resumeSession(shell());
    }
}

void MainWindow::onPaint() {
    paintMinimap(window_);
}

void MainWindow::onPreviewChoice(bool customPreview) {
    storePreviewChoice(state_.settingsPath, customPreview);
}

void MainWindow::onCommand(int commandId) {
    switch (commandId) {
    case IdOk:
        openSelectedFolder(shell());
        break;
    case CmdEscapeKey:
        if (state_.escapeQuits) {
            close();
        }
        break;
    case IdCancel:
        close();
        break;
    case CmdUndo:
        undoLastCommand(shell());
        break;
    case CmdToggleEscapeQuits:
        state_.escapeQuits = !state_.escapeQuits;
        storeEscapeQuits(state_.settingsPath, state_.escapeQuits);
        window_.setMenuCheck(CmdToggleEscapeQuits, state_.escapeQuits);
        break;
    case CmdEditPath:
        window_.editPathLine(state_.currentPane().pathLineId);
        break;
    case IdSaveCommentButton:
        saveComment(shell());
        break;
    case CmdCreateFolder:
        createFolder(shell());
        break;
    case CmdRename:
        startRename(shell());
        break;
    case CmdDelete:
        deleteSelectedEntry(shell());
        break;
    case CmdSearch:
        openSearchDialog();
        break;
    case CmdRefresh:
        refresh();
        break;
    case CmdPlayMap:
        playSelectedMap(shell());
        break;
    case CmdSortNumbers:
        state_.listing.numbersByValue = !state_.listing.numbersByValue;
        applyListingChoices();
        break;
    case CmdHideDotEntries:
        state_.listing.hideDotEntries = !state_.listing.hideDotEntries;
        applyListingChoices();
        break;
    default:
        break;
    }
}

void MainWindow::onListKeyDown(int /*listView*/, int keyCode) {
    switch (keyCode) {
    case KeyBackspace:
        goToParentFolder(shell());
        break;
    case KeyInsert:
        createFolder(shell());
        break;
    case KeyDelete:
        deleteSelectedEntry(shell());
        break;
    case KeyApplications:
        showContextMenuAtSelection();
        break;
    case KeyF2:
        startRename(shell());
        break;
    case KeyF3:
        openSearchDialog();
        break;
    case KeyF5:
        refresh();
        break;
    default:
        break; // arrows, Home, End, type-ahead: the list view's own
    }
}

void MainWindow::onBeginDrag(int listView, Point clientPoint) {
    beginMapDrag(shell(), listView, clientPoint);
}

void MainWindow::onEndLabelEdit(int listView, int index, std::optional<std::string> newText) {
    finishRename(shell(), listView, index, newText);
}

void MainWindow::onItemChanged(int listView, int index, bool selected) {
    // An entry losing the selection changes nothing; the lower pane never loads a summary.
    if (listView == IdUpperList && selected) {
        showSummaryOf(index);
    }
}

void MainWindow::onSetFocus(int listView) {
    setCurrentPane(state_, listView);
}

void MainWindow::onRightClick(int /*listView*/) {
    offerFolderChoices(shell());
    window_.showContextMenu(window_.cursorPosition());
}

void MainWindow::onFolderChosen(int listView, const std::string& folder) {
    chooseFolder(shell(), listView, folder);
}

void MainWindow::close() {
    keepEditedComment(shell());
    // Where the user was, for the next start; a file that cannot be written loses only that.
    if (!state_.settingsPath.empty()) {
        storeSession(shell());
    }
    window_.endMainWindow();
}

void MainWindow::onDoubleClick(int /*listView*/) {
    openSelectedFolder(shell());
}

void MainWindow::onMouseMove(Point clientPoint) {
    moveDragImage(shell(), clientPoint);
}

void MainWindow::onLeftButtonUp(Point clientPoint) {
    dropOnLowerPane(shell(), clientPoint);
}

void MainWindow::showSummaryOf(int index) {
    keepEditedComment(shell());
    const FolderPane& upper = state_.upperPane;
    const FolderEntry* entry = entryAt(upper, index);
    if (entry == nullptr) {
        return;
    }
    if (!state_.listingInProgress) {
        rememberFolder(upper.folder);
    }
    const bool map = showsAsMap(upper.folder, *entry);
    if (!map) {
        state_.shownMap.reset();
    } else {
        state_.shownMap = EntryPath{upper.folder, entry->name};
    }
    loadMapSummary(SummaryContext{window_, upper.folder, state_.settingsPath},
                   map ? entry->name.c_str() : nullptr);
    window_.setControlText(
        IdCatalogueFacts,
        map ? catalogueMarksOf(state_.cataloguePath, pathInFolder(upper.folder, entry->name))
            : std::string());
    state_.shownComment = commentBoxForStorage(window_);
}

// The refresh lists the current pane's own folder (or, when it has gone, the nearest one above
// it that still exists), its selected entry kept.
void MainWindow::refresh() {
    listAgainKeeping(shell(), state_.currentPane());
}

void MainWindow::openSearchDialog() {
    // The folder a search with its subfolders started from: the dialog's next searches walk
    // from it again while the upper pane shows it or a folder below it.
    auto root = std::make_shared<std::string>();
    const auto onSearch = [this, root](int field, const std::string& text, SearchChoices choices,
                                       WindowToken dialog) {
        state_.searchChoices = choices;
        const bool known = field >= static_cast<int>(SearchField::Title) &&
                           field <= static_cast<int>(SearchField::Comment);
        const SearchField searched = known ? static_cast<SearchField>(field) : SearchField::Title;
        const SearchContext context{window_,
                                    state_.upperPane.entries,
                                    state_.upperPane.folder,
                                    state_.settingsPath,
                                    [this](int index) { revealEntry(window_, IdUpperList, index); },
                                    choices.foldAllCase ? LetterCase::Every : LetterCase::Ascii};
        rememberFolder(state_.upperPane.folder);
        if (!choices.subfolders) {
            searchFromSelection(context, searched, text, dialog);
            return;
        }
        const std::string& upper = state_.upperPane.folder;
        if (root->empty() || !(upper == *root || isBeneathFolder(upper, *root))) {
            *root = upper;
        }
        searchBelowFolder(context, *root, state_.listing, searched, text, dialog,
                          [this](const FoundFile& map) {
                              revealMapInUpperPane(shell(), pathInFolder(map.folder, map.name));
                          });
    };
    window_.openSearchDialog(static_cast<int>(lastSearchField), state_.searchChoices, onSearch);
}

void MainWindow::applyListingChoices() {
    storeListingChoices(state_.settingsPath, state_.listing);
    window_.setMenuCheck(CmdSortNumbers, state_.listing.numbersByValue);
    window_.setMenuCheck(CmdHideDotEntries, state_.listing.hideDotEntries);
    const PaneNumber current = state_.current;
    for (FolderPane* pane : {&state_.lowerPane, &state_.upperPane}) {
        const FolderEntry* selected = entryAt(*pane, window_.listSelectedItem(pane->listView));
        const std::string name = selected != nullptr ? selected->name : std::string();
        listFolder(shell(), pane->listView, pane->folder);
        if (const int index = indexOfEntry(*pane, name); index >= 0) {
            revealEntry(window_, pane->listView, index);
        }
    }
    state_.current = current;
}

void MainWindow::showContextMenuAtSelection() {
    const FolderPane& pane = state_.currentPane();
    const int selected = window_.listSelectedItem(pane.listView);
    offerFolderChoices(shell());
    window_.showContextMenu(selected < 0 ? window_.cursorPosition()
                                         : window_.listItemPosition(pane.listView, selected));
}

} // namespace tolvane
