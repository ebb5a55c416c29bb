// Content identities: a map no other can be a copy of is known by a partial identity, read from
// the folder, and hashed whole the moment it must be compared (another map of its size comes,
// or it takes a tag or a rating), so that copies are told exactly and tags follow their content.
#include "catalogue/catalogue.h"
#include "catalogue/content_hash.h"
#include "platform/i18n.h"

#include <optional>
#include <string>
#include <vector>

namespace tolvane {

bool Catalogue::mustHashWhole(int64_t size, const std::string& path) {
    Statement select(db_, "SELECT EXISTS (SELECT 1 FROM maps WHERE size = :size AND path <> :path) "
                          "OR EXISTS (SELECT 1 FROM tagged_sizes WHERE size = :size)");
    select.bind(":size", size).bindBlob(":path", path);
    return select.step() && select.integer(0) != 0;
}

size_t Catalogue::completeIdentities(int64_t size) {
    struct Partial {
        std::string path;
        int64_t mtimeNs = 0;
        std::string identity;
        std::optional<std::string> whole;
    };
    std::vector<Partial> partials;
    {
        Statement select(db_, "SELECT path, mtime, hash FROM maps "
                              "WHERE size = :size AND hash GLOB '~*'");
        select.bind(":size", size);
        while (select.step()) {
            partials.push_back({select.text(0), select.integer(1), select.text(2), {}});
        }
    }
    if (partials.empty()) {
        return 0;
    }
    {
        Statement compared(
            db_,
            "SELECT (SELECT count(*) FROM (SELECT 1 FROM maps WHERE size = :size LIMIT 2)) > 1 "
            "OR EXISTS (SELECT 1 FROM tagged_sizes WHERE size = :size)");
        compared.bind(":size", size);
        if (!compared.step() || compared.integer(0) == 0) {
            return 0;
        }
    }
    // Read before the write lock is taken.
    for (Partial& partial : partials) {
        partial.whole = contentHashIfUnchanged(partial.path, size, partial.mtimeNs);
    }
    Transaction transaction(db_);
    size_t completed = 0;
    for (const Partial& partial : partials) {
        if (partial.whole) {
            completeIdentity(partial.identity, *partial.whole);
            ++completed;
        } else {
            Statement(db_, "UPDATE maps SET mtime = -1 WHERE path = :path AND hash = :hash")
                .bindBlob(":path", partial.path)
                .bindText(":hash", partial.identity)
                .run();
        }
    }
    transaction.commit();
    return completed;
}

std::string Catalogue::currentIdentity(const std::string& identity) {
    if (!isPartialIdentity(identity)) {
        return identity;
    }
    Statement select(db_, "SELECT hash FROM completed_identities WHERE partial = :partial");
    select.bindText(":partial", identity);
    return select.step() ? select.text(0) : identity;
}

std::string Catalogue::identityToMark(const std::string& identity) {
    const std::string content = currentIdentity(identity);
    if (!isPartialIdentity(content)) {
        return content;
    }
    // The one map it has: no other map has the size of a map known by a partial identity.
    std::string path;
    int64_t size = 0;
    int64_t mtimeNs = 0;
    {
        Statement select(db_, "SELECT path, size, mtime FROM maps WHERE hash = :hash");
        select.bindText(":hash", content);
        if (!select.step()) {
            throw CatalogueError(
                translate("cette carte n'est plus au catalogue : mettez-le à jour"));
        }
        path = select.text(0);
        size = select.integer(1);
        mtimeNs = select.integer(2);
    }
    const std::optional<std::string> whole = contentHashIfUnchanged(path, size, mtimeNs);
    if (!whole) {
        throw CatalogueError(
            translateFormat("« %1$s » a changé ou ne peut plus être lu depuis qu'il a été "
                            "catalogué : mettez le catalogue à jour",
                            path));
    }
    Transaction transaction(db_);
    completeIdentity(content, *whole);
    transaction.commit();
    return *whole;
}

void Catalogue::keepSizesOf(const std::string& content) {
    Statement(db_, "INSERT OR IGNORE INTO tagged_sizes(size) "
                   "SELECT DISTINCT size FROM maps WHERE hash = :hash")
        .bindText(":hash", content)
        .run();
}

void Catalogue::completeIdentity(const std::string& partial, const std::string& whole) {
    // The content's count of copies, its thumbnail, and the identity it was known by, which a
    // caller may still hold, all go to the content hash.
    for (const char* move :
         {"UPDATE maps SET hash = :whole WHERE hash = :partial",
          "INSERT INTO contents(hash, copies) SELECT :whole, copies FROM contents "
          "WHERE hash = :partial ON CONFLICT(hash) DO UPDATE SET copies = copies + excluded.copies",
          "INSERT OR IGNORE INTO thumbnails(hash, picture) SELECT :whole, picture FROM thumbnails "
          "WHERE hash = :partial",
          "INSERT OR REPLACE INTO completed_identities(partial, hash) VALUES (:partial, :whole)"}) {
        Statement(db_, move).bindText(":partial", partial).bindText(":whole", whole).run();
    }
    for (const char* forget : {"DELETE FROM contents WHERE hash = :partial",
                               "DELETE FROM thumbnails WHERE hash = :partial"}) {
        Statement(db_, forget).bindText(":partial", partial).run();
    }
}

std::optional<std::string> contentHashOf(const CatalogueRow& row) {
    if (row.hash.empty()) {
        return std::nullopt;
    }
    if (!isPartialIdentity(row.hash)) {
        return row.hash;
    }
    return contentHashIfUnchanged(row.path, row.size, row.mtimeNs);
}

} // namespace tolvane
