#include "catalogue/catalogue.h"

#include "catalogue/catalogue_sql.h"
#include "catalogue/relevance.h"
#include "catalogue/words.h"
#include "platform/ascii_case.h"
#include "platform/i18n.h"
#include "platform/path_steps.h"
#include "platform/utf8.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <unistd.h>
#include <utility>

namespace tolvane {
namespace {

namespace fs = std::filesystem;

// Removes the folders made for a catalogue, deepest first, each only when it is empty.
void removeMadeFolders(const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) {
        ::rmdir(folder.c_str());
    }
}

// Opens the catalogue's database; made, for writing, names the folders made for it (deepest
// first).
Database openDatabase(const std::string& path, DatabaseAccess access,
                      const DatabaseOptions& options, std::vector<std::string>& made) {
    if (path.empty()) {
        throw CatalogueError(translate("aucun fichier de catalogue n'est nommé"));
    }
    std::error_code error;
    if (access == DatabaseAccess::Read) {
        if (!fs::exists(path, error)) {
            throw CatalogueMissing(translateFormat("il n'y a pas de catalogue à « %1$s »", path));
        }
    } else if (const fs::path folder = fs::path(path).parent_path(); !folder.empty()) {
        for (fs::path missing = folder; !missing.empty() && !fs::exists(missing, error);
             missing = missing.parent_path()) {
            made.push_back(missing.string());
        }
        fs::create_directories(folder, error);
    }
    try {
        return Database(path, access, options);
    } catch (const CatalogueError&) {
        removeMadeFolders(made);
        throw;
    }
}

// Tags and ratings belong to a content: a map that could not be read has none to carry them.
void requireIdentity(const std::string& hash) {
    if (hash.empty()) {
        throw CatalogueError(
            translate("cette carte n'a pas pu être lue : elle ne peut recevoir ni étiquette ni "
                      "note"));
    }
}

} // namespace

UserLocation defaultCatalogueLocation() {
    UserLocation location = userDataFolder();
    if (!location.path.empty()) {
        location.path = (fs::path(location.path) / "tolvane" / "catalogue.sqlite").string();
    }
    return location;
}

Catalogue::Catalogue(const std::string& path, DatabaseAccess access, const DatabaseOptions& options)
    : db_(openDatabase(path, access, options, madeFolders_)) {
    try {
        db_.defineFunction("tolvane_folded", &foldedText);
        db_.defineFunction("tolvane_version_key", &nameWithoutVersion);
        db_.defineFunction("tolvane_file_words", &fileNameSearchText);
        db_.execute("PRAGMA synchronous = NORMAL");
        migrateCatalogue(db_, path, access);
        relevance_ = std::make_unique<RelevanceRanking>(db_);
    } catch (const CatalogueError&) {
        discardIfCreated();
        throw;
    }
}

Catalogue::~Catalogue() = default;

void Catalogue::discardIfCreated() {
    if (!db_.created()) {
        return;
    }
    relevance_.reset();
    db_.discard();
    removeMadeFolders(madeFolders_);
}

std::unordered_map<std::string, Catalogue::FileStamp>
Catalogue::filesUnder(const std::string& root) {
    std::string prefix = root;
    if (!prefix.ends_with('/')) {
        prefix += '/';
    }
    std::string end = prefix;
    end.back() = '/' + 1;
    // Counted on the path index. A folder that holds most of the catalogue (as the collection's
    // one folder does) is read in one pass over the table: a lookup of each row from the index
    // costs more.
    Statement count(db_, "SELECT count(*) FROM maps WHERE path >= :from AND path < :to");
    count.bindBlob(":from", prefix).bindBlob(":to", end);
    const int64_t under = count.step() ? count.integer(0) : 0;
    count.reset();
    std::unordered_map<std::string, FileStamp> files;
    if (under == 0) {
        return files;
    }
    files.reserve(static_cast<size_t>(under));
    const bool most = 2 * under > static_cast<int64_t>(mapCount());
    Statement select(db_, most ? "SELECT path, size, mtime, hash <> '', comment FROM maps "
                                 "NOT INDEXED WHERE path >= :from AND path < :to"
                               : "SELECT path, size, mtime, hash <> '', comment FROM maps "
                                 "WHERE path >= :from AND path < :to");
    select.bindBlob(":from", prefix).bindBlob(":to", end);
    while (select.step()) {
        files.emplace(select.text(0), FileStamp{select.integer(1), select.integer(2),
                                                select.integer(3) != 0, select.text(4)});
    }
    return files;
}

size_t Catalogue::mapCount() {
    Statement count(db_, "SELECT count(*) FROM maps");
    return count.step() ? static_cast<size_t>(count.integer(0)) : 0;
}

std::optional<CatalogueRow> Catalogue::mapAt(const std::string& path) {
    Statement select(db_, rowSelect() + " WHERE m.path = :path");
    select.bindBlob(":path", path);
    if (!select.step()) {
        return std::nullopt;
    }
    return readRow(select);
}

std::vector<uint8_t> Catalogue::thumbnail(const std::string& hash) {
    if (hash.empty()) {
        return {};
    }
    Statement select(db_, "SELECT picture FROM thumbnails WHERE hash = :hash");
    select.bindText(":hash", currentIdentity(hash));
    if (!select.step()) {
        return {};
    }
    const std::string_view bytes = select.blob(0);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

void Catalogue::addTags(const std::string& hash, const std::vector<std::string>& tags) {
    requireIdentity(hash);
    std::vector<std::string> cleaned;
    for (const std::string& tag : tags) {
        if (std::string clean = cleanTag(tag); !clean.empty()) {
            cleaned.push_back(std::move(clean));
        }
    }
    if (cleaned.empty()) {
        return;
    }
    const std::string content = identityToMark(hash);
    Transaction transaction(db_);
    keepSizesOf(content);
    for (const std::string& clean : cleaned) {
        Statement(db_, "INSERT OR IGNORE INTO tags(hash, key, tag) VALUES (:hash, :key, :tag)")
            .bindText(":hash", content)
            .bindText(":key", foldedText(clean))
            .bindText(":tag", clean)
            .run();
    }
    transaction.commit();
}

void Catalogue::removeTags(const std::string& hash, const std::vector<std::string>& tags) {
    const std::string content = currentIdentity(hash);
    Transaction transaction(db_);
    for (const std::string& tag : tags) {
        Statement(db_, "DELETE FROM tags WHERE hash = :hash AND key = :key")
            .bindText(":hash", content)
            .bindText(":key", foldedText(cleanTag(tag)))
            .run();
    }
    transaction.commit();
}

void Catalogue::setTags(const std::string& hash, const std::vector<std::string>& tags) {
    requireIdentity(hash);
    // Hashed whole, when it must be, before the write lock is taken.
    const bool marks = std::any_of(tags.begin(), tags.end(),
                                   [](const std::string& tag) { return !cleanTag(tag).empty(); });
    const std::string content = marks ? identityToMark(hash) : currentIdentity(hash);
    Transaction transaction(db_);
    Statement(db_, "DELETE FROM tags WHERE hash = :hash").bindText(":hash", content).run();
    addTags(content, tags);
    transaction.commit();
}

void Catalogue::setRating(const std::string& hash, int rating) {
    requireIdentity(hash);
    if (rating == 0) {
        Statement(db_, "DELETE FROM ratings WHERE hash = :hash")
            .bindText(":hash", currentIdentity(hash))
            .run();
        return;
    }
    if (rating < 1 || rating > 5) {
        throw CatalogueError(
            translateFormat("une note va de 1 à 5 (0 la retire), pas %1$s", rating));
    }
    const std::string content = identityToMark(hash);
    Transaction transaction(db_);
    keepSizesOf(content);
    Statement(db_, "INSERT INTO ratings(hash, rating) VALUES (:hash, :rating) "
                   "ON CONFLICT(hash) DO UPDATE SET rating = excluded.rating")
        .bindText(":hash", content)
        .bind(":rating", rating)
        .run();
    transaction.commit();
}

std::vector<std::string> Catalogue::allTags() {
    Statement select(db_, "SELECT min(t.tag) FROM tags t JOIN maps m ON m.hash = t.hash "
                          "GROUP BY t.key ORDER BY 1");
    std::vector<std::string> tags;
    while (select.step()) {
        tags.push_back(select.text(0));
    }
    return tags;
}

std::vector<std::string> Catalogue::allTilesets() {
    Statement select(db_, "SELECT DISTINCT tileset FROM maps WHERE tileset <> '' ORDER BY 1");
    std::vector<std::string> tilesets;
    while (select.step()) {
        tilesets.push_back(select.text(0));
    }
    return tilesets;
}

std::vector<std::string> Catalogue::allLayouts() {
    Statement select(db_, "SELECT layout, min(maxPlayers) FROM maps WHERE layout <> '' "
                          "GROUP BY layout ORDER BY 2, 1");
    std::vector<std::string> layouts;
    while (select.step()) {
        layouts.push_back(select.text(0));
    }
    return layouts;
}

std::vector<std::string> Catalogue::roots() {
    Statement select(db_, "SELECT path FROM roots ORDER BY path");
    std::vector<std::string> folders;
    while (select.step()) {
        folders.push_back(select.text(0));
    }
    return folders;
}

void Catalogue::addRoot(const std::string& folder) {
    Statement(db_, "INSERT OR IGNORE INTO roots(path) VALUES (:path)")
        .bindBlob(":path", folder)
        .run();
}

void Catalogue::removeRoot(const std::string& folder) {
    Transaction transaction(db_);
    Statement(db_, "DELETE FROM roots WHERE path = :path").bindBlob(":path", folder).run();
    // A map that another folder of the collection holds (the folder lay inside it) stays.
    const std::vector<std::string> others = roots();
    for (const auto& entry : filesUnder(folder)) {
        const std::string& path = entry.first;
        const bool kept = std::any_of(others.begin(), others.end(), [&](const std::string& root) {
            return isBeneathFolder(path, root);
        });
        if (!kept) {
            removeMap(path);
        }
    }
    forgetUnusedThumbnails();
    transaction.commit();
}

size_t Catalogue::mapsWithProblemsUnder(const std::vector<std::string>& folders) {
    std::set<std::string> paths;
    for (const std::string& folder : folders) {
        std::string prefix = folder.ends_with('/') ? folder : folder + '/';
        std::string end = prefix;
        end.back() = '/' + 1;
        Statement select(db_, "SELECT path FROM maps WHERE problems <> '' AND path >= :from AND "
                              "path < :to");
        select.bindBlob(":from", prefix).bindBlob(":to", end);
        while (select.step()) {
            paths.insert(select.text(0));
        }
    }
    return paths.size();
}

bool Catalogue::inCollection(const std::string& path) {
    for (const std::string& root : roots()) {
        if (path == root || isBeneathFolder(path, root)) {
            return true;
        }
    }
    return false;
}

void Catalogue::forgetUnusedThumbnails() {
    db_.execute("DELETE FROM thumbnails WHERE hash NOT IN (SELECT hash FROM maps)");
}

std::vector<CatalogueRow> Catalogue::copiesOf(const std::string& hash) {
    if (hash.empty()) {
        return {};
    }
    Statement select(db_, rowSelect() + " WHERE m.hash = :hash AND m.opened = 1 ORDER BY m.path");
    select.bindText(":hash", currentIdentity(hash));
    return readRows(select);
}

int64_t Catalogue::spaceOfCopies() {
    // Copies have one size, their content's.
    Statement select(db_, "SELECT coalesce(sum((k.copies - 1) * (SELECT m.size FROM maps m WHERE "
                          "m.hash = k.hash AND m.opened = 1 LIMIT 1)), 0) FROM contents k "
                          "WHERE k.copies > 1");
    return select.step() ? select.integer(0) : 0;
}

} // namespace tolvane
