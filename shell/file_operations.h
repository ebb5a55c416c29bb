#pragma once

#include "shell/shell_state.h"

#include <optional>
#include <string>

namespace tolvane {

// The user's changes to the file system from the folder panes. Each names its entry by the
// pane's folder and the entry's exact name, as one full path; when the pane's folder is no
// longer there it touches nothing (checkPaneFolder). Each updates the pane and keeps the
// entry's comment with it; once done, a notice tells what it did, and it can be undone
// (shell/undo.h). A failure changes nothing and says in a message box what failed and why.

// The hit flags that make a drop count: inside the lower pane's list, on an item or not.
inline constexpr uint32_t DropHitMask = HitNowhere | HitOnItemIcon | HitOnItemLabel;

// Opens the new-folder dialog; its "&Valider" creates the named folder in the folder of the
// pane that is current at that moment and lists that pane again, whether or not the folder
// could be made (an empty name makes none, and says nothing), with the new folder selected
// once it is made (else the first entry).
void createFolder(Shell shell);

// Opens the label editor on the current pane's selected item.
void startRename(Shell shell);

// The end of a label edit in listView: renames the entry (not ".."; nothing when the edit was
// cancelled, left empty or left as shown), shows the new name and moves the entry's comments
// with it (a folder's carry those of everything beneath it). The comment box's text goes
// instead of the stored comment when the entry is the map the window shows and the box is not
// empty. The typed text is read as a shown name (nameFromDisplay): what the user typed is
// written as UTF-8, and a form such as "\xFC" that the list showed for a byte stays that byte.
// A name holding "/" (or a zero byte) is refused with a message saying that a name cannot hold
// it; a name taken already is refused.
void finishRename(Shell shell, int listView, int index, const std::optional<std::string>& newText);

// Several entries selected in the upper pane (never "..") go together after one question that
// says how many: each to the trash, a folder with everything in it; none is deleted for good
// then, and those the trash cannot take stay, with one message naming them. An entry put in the
// trash keeps its comments there (keepCommentsInTrash), so that "Annuler" brings them back
// with it; one deleted for good loses them.
//
// Takes the current pane's selected entry (never ".."), asks "Supprimer cet élément ?" with
// its name and what goes to the trash, and on Yes moves that entry to the trash (a folder with
// everything in it; a symbolic link as the link, never what it leads to), then drops it from
// the pane with its comments (a folder's with those of everything beneath it). Nothing goes
// when the pane no longer shows the entry by then, or when another entry has taken its name
// on the disk. When no trash can take it, a file, a link or an empty folder is deleted for
// good once the user agrees to a second question; a folder that holds anything stays, and a
// message says why.
void deleteSelectedEntry(Shell shell);

// The start of a drag in listView: the entries selected in the upper pane (files and folders,
// never "..") can be dragged when the two panes show different folders. Shows the drag image at
// clientPoint and captures the mouse.
void beginMapDrag(Shell shell, int listView, Point clientPoint);

// A mouse move during a drag: the drag image follows, and the lower pane's path line is marked
// as the destination while the point is inside the lower pane's list (where a drop counts).
void moveDragImage(Shell shell, Point clientPoint);

// The release of the left button during a drag: ends the drag (the mark on the path line goes)
// and, when the point is inside the lower pane's list, moves the upper pane's selected entries
// into the lower pane's folder (never into a folder item under the point), or copies them there
// when Ctrl is held (transferToLowerPane).
void dropOnLowerPane(Shell shell, Point clientPoint);

} // namespace tolvane
