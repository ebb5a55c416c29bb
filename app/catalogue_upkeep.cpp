/*
 * Carries deletions, renames, moves and comment edits of map files into the catalogue database.
 * Each public method hands apply a lambda that tests the event against the collection's folders,
 * makes the change and returns whether the catalogue took one. apply opens the database afresh for
 * that one event, fires changed on true, and turns a CatalogueError into a line on stderr, so the
 * caller gets no result to check.
 */
#include "app/catalogue_upkeep.h"

#include "catalogue/catalogue.h"
#include "catalogue/indexer.h"
#include "catalogue/map_comments.h"
#include "platform/i18n.h"
#include "platform/path_steps.h"

#include <algorithm>
#include <cstdio>
#include <optional>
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
    // A folder outside the collection can still contain one of its roots: deleting /maps must also
    // drop the rows of a root /maps/coop.
    const std::vector<std::string> roots = catalogue.roots();
    return std::any_of(roots.begin(), roots.end(),
                       [&](const std::string& root) { return isBeneathFolder(root, path); });
}

} // namespace

CatalogueUpkeep::CatalogueUpkeep(std::string databasePath, std::string settingsPath)
    : databasePath_(std::move(databasePath)), settingsPath_(std::move(settingsPath)) {}

template <typename Change> void CatalogueUpkeep::apply(const Change& change) {
    struct stat info {};
    // This test comes before the Catalogue is constructed, so a file operation does not bring a
    // database into being.
    if (databasePath_.empty() || stat(databasePath_.c_str(), &info) != 0) {
        return;
    }
    try {
        Catalogue catalogue(databasePath_);
        // The lambda's result is tested first, then that a callback is set, because calling an
        // empty std::function throws. The callback runs while this Catalogue is still open.
        if (change(catalogue) && changed) {
            changed();
        }
    } catch (const CatalogueError& error) {
        // The next update mends what was missed.
        std::fprintf(
            stderr, "tolvane: %s\n",
            translateFormat("le catalogue n'a pas été mis à jour : %1$s", error.what()).c_str());
    }
}

void CatalogueUpkeep::removed(const std::string& path) {
    apply([&](Catalogue& catalogue) {
        return reachesCollection(catalogue, path) && catalogue.removeUnder(path) > 0;
    });
}

void CatalogueUpkeep::moved(const std::string& from, const std::string& to) {
    apply([&](Catalogue& catalogue) {
        const bool wasIn = catalogue.inCollection(from);
        const bool isIn = catalogue.inCollection(to);
        if (wasIn && isIn) {
            return catalogue.moveUnder(from, to) > 0;
        }
        if (wasIn) {
            return catalogue.removeUnder(from) > 0;
        }
        if (isIn) {
            // New to the collection: its folder is brought up to date, which reads it.
            IndexOptions options;
            options.settingsPath = settingsPath_;
            // The whole parent folder is indexed, so changed can also fire because a neighbour of
            // the moved entry was read or removed.
            const IndexReport report = indexFolder(catalogue, parentFolderOf(to), options);
            return report.read > 0 || report.removed > 0;
        }
        return false;
    });
}

void CatalogueUpkeep::commented(const std::string& path, const std::string& storedComment) {
    // Rows are compared and written in the shown form; comparing the stored form, with its "||",
    // would make a multi-line comment look changed each time.
    const std::string comment = shownComment(storedComment);
    apply([&](Catalogue& catalogue) {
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
