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
};

// The desktop's trash. The shell deletes through it, so that a deletion can be undone; the
// tests give it a trash of their own, which can also have no room at all.
class Trash {
  public:
    virtual ~Trash() = default;

    // Moves the file or folder at path (a full path, bytes as the file system holds them) into
    // the trash.
    virtual TrashResult moveToTrash(const std::string& path) = 0;
};

// The freedesktop.org trash of the user's session (the home trash, or the trash folder at the
// top of the entry's own disk), as the desktop's file managers use it. It takes nothing
// (NoTrash, the reason naming what is missing) when the home trash's folder cannot be worked out
// from an absolute $XDG_DATA_HOME or $HOME (userDataFolder).
class DesktopTrash final : public Trash {
  public:
    TrashResult moveToTrash(const std::string& path) override;
};

} // namespace tolvane
