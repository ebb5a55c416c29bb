#pragma once

#include <functional>
#include <string>

namespace tolvane {

// Keeps the catalogue in step with what the user does to map files in the main window: a map
// (or a folder of maps) deleted, renamed or moved, and a comment saved, change the catalogue
// at once when they lie under one of the collection's folders. A catalogue that does not exist
// yet is not made; a catalogue that refuses (busy, read-only, full) is left for the next update
// to mend, and the file operation goes on as if nothing was asked of it.
class CatalogueUpkeep {
  public:
    // The catalogue at databasePath; a map new to the collection takes its comment from the
    // settings file at settingsPath (none when empty).
    CatalogueUpkeep(std::string databasePath, std::string settingsPath);

    // The file or folder at path (a full path) is gone, and every map beneath it, a folder of
    // the collection beneath it included.
    void removed(const std::string& path);
    // The file or folder at from is now at to (full paths).
    void moved(const std::string& from, const std::string& to);
    // The map at path has this comment now, as the settings file stores it ("||" for a line
    // break); empty when it has none.
    void commented(const std::string& path, const std::string& storedComment);

    // Called after each change the catalogue took, on the thread that made it.
    std::function<void()> changed;

  private:
    // Opens the catalogue when there is one and runs change on it, which says whether it
    // changed anything.
    template <typename Change> void apply(const Change& change);

    std::string databasePath_;
    std::string settingsPath_;
};

} // namespace tolvane
