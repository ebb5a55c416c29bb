#pragma once

#include "app/shell_state.h"

#include <optional>
#include <string>

namespace tolvane {

// The user's changes to the file system from the folder panes. Each makes the pane's folder
// current first, names its entry relative to it, updates the pane and keeps the entry's comment
// with it. A failure changes nothing and shows nothing.

// The hit flags that make a drop count: inside the lower pane's list, on an item or not.
inline constexpr uint32_t DropHitMask = HitNowhere | HitOnItemIcon | HitOnItemLabel;

// Opens the new-folder dialog; its "&Valider" creates the named folder in the folder of the
// pane that is current at that moment and lists that pane again, whether or not the folder
// could be made.
void createFolder(Shell shell);

// Opens the label editor on the current pane's selected item.
void startRename(Shell shell);

// The end of a label edit in listView: renames the entry (not ".."; nothing when the edit was
// cancelled or the name is taken), shows the new name and moves the entry's comment to it,
// storing the comment box's current text when it is not empty.
void finishRename(Shell shell, int listView, int index, const std::optional<std::string>& newText);

// Asks "Supprimer cet élément ?"; on Yes deletes the current pane's selected file, or removes
// its selected folder when empty, then drops the entry and its comment.
void deleteSelectedEntry(Shell shell);

// The start of a drag in listView: a file of the upper pane can be dragged when the two panes
// show different folders. Shows the drag image at clientPoint and captures the mouse.
void beginMapDrag(Shell shell, int listView, Point clientPoint);

// A mouse move during a drag: the drag image follows.
void moveDragImage(Shell shell, Point clientPoint);

// The release of the left button during a drag: ends the drag and, when the point is inside the
// lower pane's list, moves the upper pane's selected file into the lower pane's folder (never
// into a folder item under the point), with its comment when the comment box holds one.
void dropOnLowerPane(Shell shell, Point clientPoint);

} // namespace tolvane
