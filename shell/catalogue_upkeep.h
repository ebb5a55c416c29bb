#pragma once

#include "shell/catalogue_worker.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace tolvane {

// Keeps the catalogue in step with what the user does to map files in the main window: a map
// (or a folder of maps) deleted, renamed, moved or copied, and a comment saved, change the
// catalogue when they lie under one of the collection's folders. The changes are made on a thread
// of the upkeep's own, in the order they were told, so that the window never waits for the
// catalogue (another program writing it, a folder of maps new to the collection being read). A
// catalogue that does not exist yet is not made; a catalogue that refuses (busy, read-only, full)
// is left for the next update to mend, and the file operation goes on as if nothing was asked of
// it. Changes not made yet when the upkeep goes are left to the next update too.
class CatalogueUpkeep {
  public:
    // The catalogue at databasePath; a map new to the collection takes its comment from the
    // settings file at settingsPath (none when empty).
    CatalogueUpkeep(std::string databasePath, std::string settingsPath);

    // The file or folder at path (a full path) is gone, and every map beneath it, a folder of
    // the collection beneath it included.
    void removed(const std::string& path);
    // The file or folder at from is now at to (full paths). A map or folder new to the
    // collection is read, and only it.
    void moved(const std::string& from, const std::string& to);
    // A file or folder was made at path (a full path), a copy say: read when it lies in the
    // collection.
    void added(const std::string& path);
    // The map at path has this comment now, as the settings file stores it ("||" for a line
    // break); empty when it has none.
    void commented(const std::string& path, const std::string& storedComment);

    // These folders (full paths) changed on disk: maps came, changed or went beneath them. They
    // are indexed together in one run, each folder no longer there by the nearest one above it
    // in the collection; folders told while that run waits join it. A folder outside the
    // collection is left alone unless the catalogue holds maps beneath it (reached through a
    // link).
    void changedOnDisk(const std::vector<std::string>& folders);
    // The index runs changedOnDisk has made.
    size_t diskUpdates() const { return diskUpdates_; }
    // Runs read on the upkeep's thread with the collection's folders; not at all when there is
    // no catalogue.
    void readCollection(std::function<void(const std::vector<std::string>& roots)> read);

    // Waits until every change told so far has been made or refused (tests).
    void waitUntilDone() { worker_.waitUntilIdle(); }
    // Asks the change being made to stop and waits for it; the others, and any told later, are
    // left to the next update. changed is not called after this returns.
    void stop() { worker_.stop(); }

    // Called after each change the catalogue took, on the upkeep's thread; set it before the
    // first change is told.
    std::function<void()> changed;

  private:
    // Opens the catalogue, on the upkeep's thread, when there is one and runs change on it,
    // which says whether it changed anything.
    template <typename Change> void apply(Change change);

    const std::string databasePath_;
    const std::string settingsPath_;
    std::mutex diskMutex_;
    std::set<std::string> changedFolders_; // told by changedOnDisk, not indexed yet
    std::atomic<size_t> diskUpdates_ = 0;
    // Last, so that it stops before what it uses goes.
    CatalogueWorker worker_;
};

} // namespace tolvane
