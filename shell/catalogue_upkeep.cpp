#include "shell/catalogue_upkeep.h"

#include "catalogue/catalogue.h"
#include "catalogue/indexer.h"
#include "catalogue/map_comments.h"
#include "mapinfo/map_source.h"
#include "platform/i18n.h"
#include "platform/path_steps.h"
#include "platform/visible_text.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace tolvane {
namespace {

// Whether the catalogue may hold maps at or beneath path: path lies in the collection, or one
// of the collection's folders lies beneath it.
bool reachesCollection(Catalogue& catalogue, const std::string& path) {
    if (catalogue.inCollection(path)) {
        return true;
    }
    const std::vector<std::string> roots = catalogue.roots();
    return std::any_of(roots.begin(), roots.end(),
                       [&](const std::string& root) { return isBeneathFolder(root, path); });
}

// Reads what came into the collection at path: a folder's maps, or the one map file or folder
// map. Whether the catalogue changed.
bool catalogueNewcomer(Catalogue& catalogue, const std::string& path,
                       const std::string& settingsPath, const std::stop_token& stop) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        return false;
    }
    if (S_ISDIR(info.st_mode) && !isFolderMap(path)) {
        IndexOptions options;
        options.settingsPath = settingsPath;
        options.stop = stop;
        const IndexReport report = indexFolders(catalogue, {catalogueFolderPath(path)}, options);
        return report.read > 0 || report.removed > 0;
    }
    if (!isMapFileName(lastPathStep(path))) {
        return false;
    }
    const std::optional<MapRecord> record = readMapFile(catalogueFilePath(path), settingsPath);
    if (!record) {
        return false;
    }
    catalogueMapFile(catalogue, *record);
    return true;
}

bool isFolderPath(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The folder that holds the outermost folder map at or above folder (a change in a folder map is
// a change of that map, read again from the folder it lies in), or folder itself beneath none.
std::string outsideFolderMaps(const std::string& folder) {
    std::string outside = folder;
    for (std::string step = folder; !step.empty() && step != "/"; step = parentFolderOf(step)) {
        if (hasMapExtension(lastPathStep(step)) && isFolderMap(step)) {
            outside = parentFolderOf(step);
        }
    }
    return outside;
}

// The folders to index for folders that changed on disk: each one gone by the nearest one above
// it in the collection, those outside it that hold no catalogued map left out, none beneath
// another.
std::vector<std::string> foldersToIndex(Catalogue& catalogue,
                                        const std::set<std::string>& changed) {
    std::set<std::string> folders;
    for (std::string folder : changed) {
        folder = outsideFolderMaps(folder);
        while (!isFolderPath(folder)) {
            const std::string parent = parentFolderOf(folder);
            if (parent.empty() || parent == folder || !catalogue.inCollection(parent)) {
                break;
            }
            folder = parent;
        }
        if (isFolderPath(folder) &&
            (catalogue.inCollection(folder) || !catalogue.filesUnder(folder).empty())) {
            folders.insert(catalogueFolderPath(folder));
        }
    }
    std::vector<std::string> tops;
    for (const std::string& folder : folders) {
        // Sorted, so a folder comes right after the folders it lies beneath.
        if (tops.empty() || !isBeneathFolder(folder, tops.back())) {
            tops.push_back(folder);
        }
    }
    return tops;
}

} // namespace

CatalogueUpkeep::CatalogueUpkeep(std::string databasePath, std::string settingsPath)
    : databasePath_(std::move(databasePath)), settingsPath_(std::move(settingsPath)) {}

template <typename Change> void CatalogueUpkeep::apply(Change change) {
    if (databasePath_.empty()) {
        return;
    }
    worker_.post(
        [this, change = std::move(change)](std::stop_token stop) {
            struct stat info {};
            if (stat(databasePath_.c_str(), &info) != 0) {
                return;
            }
            Catalogue catalogue(databasePath_);
            if (change(catalogue, stop) && changed) {
                changed();
            }
        },
        [](const std::string& reason) {
            // The next update mends what was missed.
            std::fprintf(
                stderr, "tolvane: %s\n",
                visibleText(translateFormat("le catalogue n'a pas été mis à jour : %1$s", reason))
                    .c_str());
        });
}

void CatalogueUpkeep::removed(const std::string& path) {
    apply([path](Catalogue& catalogue, const std::stop_token&) {
        return reachesCollection(catalogue, path) && catalogue.removeUnder(path) > 0;
    });
}

void CatalogueUpkeep::moved(const std::string& from, const std::string& to) {
    apply([this, from, to](Catalogue& catalogue, const std::stop_token& stop) {
        const bool wasIn = catalogue.inCollection(from);
        const bool isIn = catalogue.inCollection(to);
        if (wasIn && isIn) {
            return catalogue.moveUnder(from, to) > 0;
        }
        if (wasIn) {
            return catalogue.removeUnder(from) > 0;
        }
        if (isIn) {
            return catalogueNewcomer(catalogue, to, settingsPath_, stop);
        }
        return false;
    });
}

void CatalogueUpkeep::added(const std::string& path) {
    apply([this, path](Catalogue& catalogue, const std::stop_token& stop) {
        return catalogue.inCollection(path) &&
               catalogueNewcomer(catalogue, path, settingsPath_, stop);
    });
}

void CatalogueUpkeep::changedOnDisk(const std::vector<std::string>& folders) {
    {
        const std::lock_guard lock(diskMutex_);
        changedFolders_.insert(folders.begin(), folders.end());
    }
    // The first run to start takes every folder told so far; the runs after it find none.
    apply([this](Catalogue& catalogue, const std::stop_token& stop) {
        std::set<std::string> told;
        {
            const std::lock_guard lock(diskMutex_);
            told.swap(changedFolders_);
        }
        const std::vector<std::string> toIndex = foldersToIndex(catalogue, told);
        if (toIndex.empty()) {
            return false;
        }
        IndexOptions options;
        options.settingsPath = settingsPath_;
        options.stop = stop;
        const IndexReport report = indexFolders(catalogue, toIndex, options);
        ++diskUpdates_;
        return report.read > 0 || report.removed > 0;
    });
}

void CatalogueUpkeep::readCollection(
    std::function<void(const std::vector<std::string>& roots)> read) {
    apply([read = std::move(read)](Catalogue& catalogue, const std::stop_token&) {
        read(catalogue.roots());
        return false;
    });
}

void CatalogueUpkeep::commented(const std::string& path, const std::string& storedComment) {
    const std::string comment = shownComment(storedComment);
    apply([path, comment](Catalogue& catalogue, const std::stop_token&) {
        const std::optional<CatalogueRow> row =
            catalogue.inCollection(path) ? catalogue.mapAt(path) : std::nullopt;
        if (!row || row->comment == comment) {
            return false;
        }
        catalogue.setComment(path, comment);
        return true;
    });
}

} // namespace tolvane
