#pragma once

#include "platform/filesystem.h"
#include "platform/folder_entry.h"
#include "presentation/folder_listing.h"
#include "shell/windowsystem.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tolvane {

class CatalogueUpkeep;
class Trash;

// Room for a text read from a control or a comment read from the settings file: 1023 bytes and
// a terminator.
inline constexpr size_t TextCapacity = 1024;

// One of the two folder panes: a read-only path line above a list view.
struct FolderPane {
    int listView;    // IdUpperList or IdLowerList
    int pathLineId;  // IdUpperPathLine or IdLowerPathLine
    bool keepsFiles; // the upper pane lists files too, the lower pane folders only
    // The folder shown, its full path as the system reports it; empty before the first listing.
    std::string folder;
    // Which folder on the disk that was when it was listed: a command acts in the pane's folder
    // only while the path still leads to it.
    FileIdentity folderIdentity;
    // The folder's entries in display order: entry i is item i of the list view. Every entry is
    // kept, however many the folder holds.
    std::vector<FolderEntry> entries;
};

// Where an entry lies: its folder's full path and its name, bytes as the file system has them.
struct EntryPath {
    std::string folder;
    std::string name;
    bool operator==(const EntryPath&) const = default;
};

// A file command the user can undo, and what it did to each of its entries.
enum class FileCommandKind { Move, Copy, Rename, NewFolder, Trash };
struct FileCommandStep {
    EntryPath before;      // where the entry was; for a copy, the entry copied
    EntryPath after;       // where it is now: the new place, the copy, the place in the trash
    bool isFolder = false; // a folder (not a link to one): its comments beneath go with it
    FileIdentity identity; // of the entry at `after` as the command left it
};
struct FileCommand {
    FileCommandKind kind = FileCommandKind::Move;
    std::vector<FileCommandStep> steps;
    std::string notice; // what the window said the command did
};

// What setCurrentPane answers.
enum PaneNumber : int { NoPane = 0, UpperPane = 1, LowerPane = 2 };

// The shell's state for the whole run, in one place: the window layer, the operations and the
// tests all reach it here.
struct ShellState {
    std::string settingsPath; // the settings file (chooseSettingsFile); empty when none is known
    std::string launchFolder; // the current directory Tolvane was started in
    FolderPane upperPane{IdUpperList, IdUpperPathLine, true, {}, {}, {}};
    FolderPane lowerPane{IdLowerList, IdLowerPathLine, false, {}, {}, {}};
    PaneNumber current = UpperPane; // the pane keyboard and menu commands act on
    bool listingInProgress = false; // set while a listing selects its entry
    bool dragInProgress = false;    // set from the start of a map drag to the button's release
    bool dropTargetShown = false;   // the lower pane's path line is marked as the destination
    // The map whose summary and comment the window shows; none while it shows the empty one.
    std::optional<EntryPath> shownMap;
    // The comment box's text in stored form as it was when shownMap was shown or its comment
    // last saved: a box that differs has been edited.
    std::string shownComment;
    // How the panes list a folder (the settings file's choices, read at start).
    ListingChoices listing;
    // The search dialog's check boxes as the last search of the run left them.
    SearchChoices searchChoices;
    // Where deleted entries go; null when the desktop has no trash (every deletion is then for
    // good, and asked about again).
    Trash* trash = nullptr;
    // The catalogue whose tags and ratings the window shows beside a map's comment, and whose
    // collection folders the "Aller à" menu offers; empty for none.
    std::string cataloguePath;
    // Told of every map deleted, renamed, moved or commented, for the catalogue; null for
    // none.
    CatalogueUpkeep* upkeep = nullptr;
    // The last file command, which "Annuler" (Ctrl+Z) undoes; none once undone.
    std::optional<FileCommand> lastCommand;
    // The folders the panes showed last, the latest first, for the "Aller à" menu.
    std::vector<std::string> recentFolders;
    // Whether Escape closes the main window (the close box always does).
    bool escapeQuits = true;
    // Whether the window starts where the user left it (startUp decides it).
    bool resumeSession = false;
    // Told after a pane lists a folder (the window then watches the panes' folders); none when
    // empty.
    std::function<void()> paneListed;

    FolderPane& currentPane() { return current == LowerPane ? lowerPane : upperPane; }
    // The pane of a list view, or null for any other control.
    FolderPane* paneOf(int listView) {
        return listView == IdUpperList   ? &upperPane
               : listView == IdLowerList ? &lowerPane
                                         : nullptr;
    }
};

// What the shell's operations work on: the window and the state.
struct Shell {
    WindowSystem& window;
    ShellState& state;
};

} // namespace tolvane
