#pragma once

#include <string>

namespace tolvane {

// What became of an entry handed to the trash.
enum class TrashOutcome {
    Moved,   // it is in the trash, and can be restored from there
    NoTrash, // no trash can take it (none on its disk, none can be made, or it refused)
    Missing, // there is no entry at that path
};

struct TrashResult {
    TrashOutcome outcome = TrashOutcome::NoTrash;
    std::string reason; // why it is not in the trash, as the system words it; empty when Moved
    // Where the entry lies in the trash once Moved (a full path, bytes as the file system has
    // them), so that it can be put back; empty when it cannot be told.
    std::string trashedPath;
};

// The desktop's trash. The shell deletes through it, so that a deletion can be undone; the
// tests give it a trash of their own, which can also have no room at all.
class Trash {
  public:
    virtual ~Trash() = default;

    // Moves the file or folder at path (a full path, bytes as the file system holds them) into
    // the trash.
    virtual TrashResult moveToTrash(const std::string& path) = 0;

    // Puts the entry that moveToTrash left at trashedPath back at originalPath, and the trash
    // forgets it. Never replaces an entry that has that name now (EEXIST). False, errno telling
    // why, when it stays in the trash.
    virtual bool restore(const std::string& trashedPath, const std::string& originalPath) = 0;
};

// The freedesktop.org trash of the user's session (the home trash, or the trash folder at the
// top of the entry's own disk), as the desktop's file managers use it. It takes nothing
// (NoTrash, the reason naming what is missing) when the home trash's folder cannot be worked out
// from an absolute $XDG_DATA_HOME or $HOME (userDataFolder). An entry it took is found again in
// the trash's "files" folder by its identity on the disk (a trash never copies), and a restore
// moves it back and removes its record in the "info" folder beside it.
class DesktopTrash final : public Trash {
  public:
    TrashResult moveToTrash(const std::string& path) override;
    bool restore(const std::string& trashedPath, const std::string& originalPath) override;
};

} // namespace tolvane
