#include "shell/catalogue_copies.h"

#include "platform/i18n.h"
#include "platform/trash.h"
#include "platform/utf8.h"

#include <sys/stat.h>

namespace tolvane {
namespace {

// Whether the file at row's path is still the regular file the catalogue read there.
bool asCatalogued(const CatalogueRow& row) {
    struct stat info {};
    if (lstat(row.path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    const int64_t mtimeNs = int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec;
    return info.st_size == row.size && mtimeNs == row.mtimeNs;
}

} // namespace

OtherCopies otherCopiesOf(Catalogue& catalogue, const CatalogueRow& kept) {
    OtherCopies copies;
    copies.kept = kept;
    if (kept.hash.empty() || kept.copies <= 1) {
        return copies;
    }
    for (CatalogueRow& row : catalogue.copiesOf(kept.hash)) {
        if (row.path != kept.path) {
            copies.spareBytes += row.size;
            copies.others.push_back(std::move(row));
        }
    }
    return copies;
}

TrashedCopies trashOtherCopies(Catalogue& catalogue, Trash& trash, const OtherCopies& copies) {
    TrashedCopies done;
    if (!asCatalogued(copies.kept)) {
        done.problems.push_back(translateFormat(
            "« %1$s » a changé ou n'est plus là depuis la dernière mise à jour : aucune copie "
            "n'est mise à la corbeille.",
            toWellFormedUtf8(copies.kept.path)));
        return done;
    }
    for (const CatalogueRow& copy : copies.others) {
        const std::string shown = toWellFormedUtf8(copy.path);
        if (!asCatalogued(copy)) {
            done.problems.push_back(translateFormat(
                "« %1$s » a changé ou n'est plus là depuis la dernière mise à jour : elle reste.",
                shown));
            continue;
        }
        const TrashResult result = trash.moveToTrash(copy.path);
        if (result.outcome == TrashOutcome::Moved) {
            done.trashed.push_back(copy.path);
        } else {
            done.problems.push_back(translateFormat(
                "« %1$s » n'a pas pu être mise à la corbeille : %2$s.", shown, result.reason));
        }
    }
    Transaction transaction = catalogue.batch();
    for (const std::string& path : done.trashed) {
        catalogue.removeMap(path);
    }
    catalogue.forgetUnusedThumbnails();
    transaction.commit();
    return done;
}

} // namespace tolvane
