#pragma once

#include "shell/folder_watch.h"

#include <functional>
#include <mutex>
#include <string>

namespace tolvane {

class CatalogueUpkeep;

// How the collection's folders are watched: every folder beneath them; a change to a map file
// (made, written, touched, removed, renamed) or to a folder counts, other files do not (the
// catalogue's own database may lie beneath them); told a second after the last change of a
// burst, at most five seconds after its first; a folder the system refuses to watch is read
// again every thirty seconds.
FolderWatchOptions collectionWatchOptions();

// What the catalogue window's status line says of the watch: empty while every folder of the
// collection is watched, else how many are read again periodically, and how often.
std::string coverageText(const WatchCoverage& coverage, const FolderWatchOptions& options);

// Keeps the catalogue in step with the collection's folders while the program runs: the
// folders are watched, and those where maps came, changed or went are indexed through the
// upkeep, in the background, a burst of changes in one run.
class CatalogueWatch {
  public:
    explicit CatalogueWatch(CatalogueUpkeep& upkeep,
                            FolderWatchOptions options = collectionWatchOptions());

    // Watches the collection's folders as the catalogue lists them now (read on the upkeep's
    // thread); nothing while there is no catalogue. Call it again when they change.
    void followCollection();
    WatchCoverage coverage() const { return watch_.coverage(); }
    const FolderWatchOptions& options() const { return options_; }
    // Returns once the watch has told what was due (tests).
    void sync() { watch_.sync(); }

    // Told when the coverage changes, on the upkeep's or the watch's thread; set it before
    // followCollection.
    std::function<void(const WatchCoverage&)> coverageChanged;

  private:
    void tellCoverage();

    CatalogueUpkeep& upkeep_;
    const FolderWatchOptions options_;
    std::mutex toldMutex_;
    WatchCoverage told_; // the coverage last told
    // Last, so that its thread stops before what it uses goes.
    FolderWatch watch_;
};

} // namespace tolvane
