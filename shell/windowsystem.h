#pragma once

#include "presentation/lobby_view.h"
#include "presentation/summary_texts.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

// The window system as the application's logic sees it: the main window's controls addressed by
// their ids, the two list views, message boxes, the two small dialogs, focus, mouse capture, the
// drag image and the minimap blit. The Qt desktop window implements it (shell/qt/); the tests use
// a recording fake (tests/support/). Every text crosses this interface in UTF-8; the comment box
// delivers and takes its lines separated by CR LF.
//
// Calls that change a list view's selection or focus report back synchronously, and the logic
// relies on it: selecting an item raises MainWindowEvents::onItemChanged before the call
// returns, focusing a list view raises onSetFocus.

// Control ids of the main window: its controls, and the two commands Enter and Escape give.
enum ControlId : int {
    IdOk = 1,     // Enter while a list view has the focus
    IdCancel = 2, // Escape, the close box
    IdSaveCommentButton = 3,
    IdMapName = 1001,
    IdUpperList = 1002,
    IdAuthor = 1003,
    IdDescription = 1004,
    IdUpperPathLine = 1005,
    IdLoadingTitle = 1006,
    IdLoadingSubtitle = 1007,
    IdLoadingText = 1008,
    IdPlayers = 1009,
    IdLowerList = 1010,
    IdLowerPathLine = 1011,
    IdCommentBox = 1013,
    IdMapFacts = 1014,       // the line of facts under the summary (tileset, size, players...)
    IdCatalogueFacts = 1015, // beside the comment's label: the map's tags and rating in the
                             // catalogue, read-only
};

// Command ids of the panes' context menu.
enum MenuCommand : int {
    CmdCreateFolder = 40001,
    CmdRename = 40002,
    CmdDelete = 40003,
    CmdSearch = 40005,
    CmdRefresh = 40007,
    CmdPlayMap = 40010,        // "Tester la carte" (Ctrl+F9): the game started on the selected map
    CmdSortNumbers = 40011,    // a check item: names with numbers sorted by their numbers' values
    CmdHideDotEntries = 40012, // a check item (Ctrl+H): entries whose name starts with "." hidden
    CmdUndo = 40013,           // "Annuler" (Ctrl+Z): the last file command undone
    CmdEscapeKey = 40014,      // Escape in the main window (the close box stays IdCancel)
    CmdToggleEscapeQuits = 40015, // the menu's choice whether Escape closes the window
    CmdEditPath = 40016,          // Ctrl+L: the current pane's path line takes a typed folder
};

// Virtual-key codes that the list views report.
enum KeyCode : int {
    KeyBackspace = 8,
    KeyInsert = 45,
    KeyDelete = 46,
    KeyApplications = 93,
    KeyF2 = 113,
    KeyF3 = 114,
    KeyF5 = 116,
};

// Images of the shared 16 x 16 image list.
enum ListImage : int {
    ImageFolder = 0,
    ImageFile = 1,       // a map
    ImagePlainFile = 2,  // a file that is no map: not named as one, or no archive
    ImageDamagedMap = 3, // a map file that is empty or cut short
};

// What the search dialog's check boxes ask for, beyond its field and its text.
struct SearchChoices {
    bool subfolders = false;  // "sous-dossiers aussi": the folders below the upper pane's too
    bool foldAllCase = false; // letter case ignored beyond ASCII (É as é, Ж as ж)
    bool operator==(const SearchChoices&) const = default;
};

// Hit flags of listHitTest.
enum ListHitFlags : uint32_t {
    HitNowhere = 0x0001, // inside the list, on no item
    HitOnItemIcon = 0x0002,
    HitOnItemLabel = 0x0004,
    HitOutside = 0x0100, // outside the list's client area
};

enum class MessageBoxKind {
    YesNoQuestion, // buttons Yes and No, question icon
    OkWarning,     // button OK, warning icon
};

enum class MessageBoxAnswer { Yes, No, Ok };

// A window that owns a message box: the main window or an open small dialog.
using WindowToken = int;
inline constexpr WindowToken MainWindowToken = 0;

struct Point {
    int x = 0;
    int y = 0;
};

// Size and layout of the minimap pixels handed to drawMinimap.
inline constexpr int MinimapWidth = 256;
inline constexpr int MinimapHeight = 256;
inline constexpr int MinimapLeft = 273; // client position of its top-left pixel in the window at
inline constexpr int MinimapTop = 8;    // its smallest size

// A start location as the preview area marks it over the minimap: its pixel of the 256 x 256
// minimap and its player's colour.
struct StartMarker {
    int x = 0;
    int y = 0;
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    bool operator==(const StartMarker&) const = default;
};

class WindowSystem {
  public:
    virtual ~WindowSystem() = default;

    // Controls of the main window. controlText returns the whole text; callers cut it to their
    // own capacity.
    virtual void setControlText(int controlId, std::string_view utf8Text) = 0;
    virtual std::string controlText(int controlId) = 0;

    // List views, addressed by their control id (IdUpperList, IdLowerList).
    virtual void listDeleteAll(int listView) = 0;
    virtual void listInsertItem(int listView, int index, std::string_view text, int image) = 0;
    virtual void listDeleteItem(int listView, int index) = 0;
    virtual void listSetItemText(int listView, int index, std::string_view text) = 0;
    // Makes the item the selected and focused one (any other selection goes); an index past the
    // end selects nothing. Raises onItemChanged for the newly selected item.
    virtual void listSelectItem(int listView, int index) = 0;
    // The item's own tooltip (why it is marked: a damaged map, a file that is no map), shown
    // with its label; empty for none, as every item starts.
    virtual void listSetItemToolTip(int listView, int index, std::string_view text) = 0;
    // Scrolls until the whole item is visible.
    virtual void listEnsureVisible(int listView, int index) = 0;
    // Index of the selected item, or -1. Where several are selected (the upper pane allows it),
    // the current one when it is selected, else the first.
    virtual int listSelectedItem(int listView) = 0;
    // Every selected item, in the list's order.
    virtual std::vector<int> listSelectedItems(int listView) = 0;
    // Index of the item that last took the selection (the selection mark), or -1.
    virtual int listSelectionMark(int listView) = 0;
    // Opens the label editor on the item; its end arrives as onEndLabelEdit. -1 does nothing.
    virtual void listEditLabel(int listView, int index) = 0;
    // Hit flags of a point given in the main window's client coordinates.
    virtual uint32_t listHitTest(int listView, Point clientPoint) = 0;
    // Top-left corner of an item, in the main window's client coordinates.
    virtual Point listItemPosition(int listView, int index) = 0;

    // Gives the keyboard focus to a control; a list view raises onSetFocus.
    virtual void setFocus(int controlId) = 0;

    virtual MessageBoxAnswer messageBox(WindowToken owner, std::string_view text,
                                        std::string_view caption, MessageBoxKind kind) = 0;

    // Shows the context menu with its top-left corner at a point of the main window's client
    // area; the chosen item arrives as onCommand.
    virtual void showContextMenu(Point clientPoint) = 0;
    // The mouse cursor's position in the main window's client coordinates.
    virtual Point cursorPosition() = 0;
    // Shows the busy cursor while a long operation (the search) runs.
    virtual void setBusyCursor(bool busy) = 0;

    // The two small dialogs, opened without an owner: the main window stays usable while they
    // are open, and another one can be opened over the first.
    // The new-folder dialog: calls onValidate with the name field's text when "&Valider" is
    // pressed, then closes; "&Annuler" closes it.
    virtual void openNewFolderDialog(std::function<void(const std::string& name)> onValidate) = 0;
    // The search dialog: opens with the radio button of initialField (0 to 4) and the check
    // boxes of initialChoices checked; each OK calls onSearch with the checked field, the search
    // text, the check boxes and the dialog's own token (for the message boxes it owns), and the
    // dialog stays open; "Annuler" closes it.
    virtual void openSearchDialog(int initialField, SearchChoices initialChoices,
                                  std::function<void(int field, const std::string& text,
                                                     SearchChoices choices, WindowToken dialog)>
                                      onSearch) = 0;

    // Shows a check item of the panes' menu (CmdSortNumbers, CmdHideDotEntries) checked or not.
    virtual void setMenuCheck(int commandId, bool checked) = 0;

    // Drag and drop of a map: the drag image of a list item follows the cursor over the whole
    // screen from beginDragImage to endDragImage. Points are in main-window client coordinates.
    virtual void beginDragImage(int listView, int index, Point clientPoint) = 0;
    virtual void moveDragImage(Point clientPoint) = 0;
    virtual void endDragImage() = 0;
    // While captured, every mouse move and button release goes to the main window.
    virtual void captureMouse() = 0;
    virtual void releaseMouse() = 0;
    // Whether the Ctrl key is held now (a drop then copies instead of moving).
    virtual bool controlKeyHeld() = 0;
    // Marks a control as the place where a drop would go (the lower pane's path line, while
    // the drag is over the lower pane), or takes the mark away.
    virtual void showDropTarget(int controlId, bool shown) = 0;

    // Draws the minimap at (MinimapLeft, MinimapTop): 256 x 256 pixels of 4 bytes each (blue,
    // green, red, reserved), rows top-down. The window keeps showing it on later repaints until
    // the next call.
    virtual void drawMinimap(const uint8_t* pixels) = 0;
    // What the window shows over the minimap of the map shown, until the next call: the start
    // markers, each painted in its player's colour with a rim that keeps it readable on any
    // ground, and a note (one or two words) saying why the minimap is empty, or an empty note.
    virtual void setMinimapDetails(std::span<const StartMarker> markers, std::string_view note) = 0;
    // The map's custom preview, width x height pixels of 4 bytes each (red, green, blue, alpha),
    // rows top-down, or null pixels with a note saying why it cannot be shown; null pixels and
    // an empty note for a map without one. While a custom preview is set, a caption under the
    // preview area says so, and a click on the area or the key F4 switches between the minimap
    // and the custom preview. That choice holds for the next maps that have a custom preview
    // (the others show their minimap); each switch is reported by onPreviewChoice.
    virtual void setCustomPreview(const uint8_t* pixels, int width, int height,
                                  std::string_view note) = 0;
    // Sets the choice between the minimap and the custom preview without reporting it (at
    // start-up, from the settings).
    virtual void setPreviewChoice(bool customPreview) = 0;

    // The main window's title.
    virtual void setWindowTitle(std::string_view utf8Title) = 0;
    // A short notice in the main window saying what a command did, with the "Annuler" button
    // when offersUndo; it goes by itself after a while, or when the next one comes.
    virtual void showNotice(std::string_view text, bool offersUndo) = 0;
    // The folders the context menu's "Aller à" offers: the collection's, then those visited
    // last, full paths as the file system has them; a choice arrives as onFolderChosen.
    virtual void setFolderChoices(const std::vector<std::string>& collection,
                                  const std::vector<std::string>& recent) = 0;
    // Opens the editor of a pane's path line (IdUpperPathLine, IdLowerPathLine) on its folder;
    // a folder typed there arrives as onFolderChosen.
    virtual void editPathLine(int pathLineId) = 0;
    // What the facts line's tooltip lists of the map shown, until the next call: each fact on a
    // line of its own, then each force of the map's lobby with its slots (a swatch of the
    // player's colour, the name, who plays it, the race). Both empty: no tooltip.
    virtual void setFactsDetails(std::span<const ShownFact> facts,
                                 std::span<const ShownForce> forces) = 0;

    // Ends the main window (the close command).
    virtual void endMainWindow() = 0;
};

// What the main window receives from the window system, in the main window's own terms. The
// application's dispatcher implements it; the window system calls it.
class MainWindowEvents {
  public:
    virtual ~MainWindowEvents() = default;

    virtual void onInit() = 0;
    // Asks for the minimap again (drawMinimap). A window that keeps the last pixels drawn, as
    // the Qt window does, paints from them and need not raise it.
    virtual void onPaint() = 0;
    virtual void onCommand(int commandId) = 0;
    // Notifications of a list view (listView is its control id).
    virtual void onListKeyDown(int listView, int keyCode) = 0;
    virtual void onBeginDrag(int listView, Point clientPoint) = 0;
    // newText is empty when the editing was cancelled. The list view does not take the text by
    // itself: the item shows a new name only when the handler sets it.
    virtual void onEndLabelEdit(int listView, int index, std::optional<std::string> newText) = 0;
    virtual void onItemChanged(int listView, int index, bool selected) = 0;
    virtual void onSetFocus(int listView) = 0;
    virtual void onRightClick(int listView) = 0;
    virtual void onDoubleClick(int listView) = 0;
    // Mouse messages of the main window (client coordinates).
    virtual void onMouseMove(Point clientPoint) = 0;
    virtual void onLeftButtonUp(Point clientPoint) = 0;
    // The user switched the preview area: true when it now shows the custom previews.
    virtual void onPreviewChoice(bool customPreview) = 0;
    // The user chose a folder for the pane of listView: typed or pasted into its path line, or
    // picked from the menu's "Aller à" (listView 0: the current pane). The text is taken as
    // typed (a leading "~" is the home folder).
    virtual void onFolderChosen(int listView, const std::string& folder) = 0;
};

} // namespace tolvane
