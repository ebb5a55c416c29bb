#include "catalogue/schema.h"

#include "catalogue/catalogue.h"
#include "platform/i18n.h"

#include <array>

namespace tolvane {
namespace {

// Each step brings the schema from its index to the next version; step i leaves version i + 1.
constexpr std::array<const char*, CatalogueSchemaVersion> Migrations = {
    // 1: the maps and their full-text index, kept in step by triggers.
    R"sql(
    CREATE TABLE maps(
        id INTEGER PRIMARY KEY,
        path BLOB NOT NULL UNIQUE,
        folder BLOB NOT NULL,
        fileName TEXT NOT NULL,
        size INTEGER NOT NULL,
        mtime INTEGER NOT NULL,
        hash TEXT NOT NULL,
        name TEXT NOT NULL, author TEXT NOT NULL, description TEXT NOT NULL,
        players TEXT NOT NULL, loadingText TEXT NOT NULL, loadingTitle TEXT NOT NULL,
        loadingSubtitle TEXT NOT NULL,
        tileset TEXT NOT NULL,
        playableWidth INTEGER NOT NULL, playableHeight INTEGER NOT NULL,
        maxPlayers INTEGER NOT NULL, formatVersion INTEGER NOT NULL,
        startLocations INTEGER NOT NULL, customPreview INTEGER NOT NULL,
        thumbnail BLOB NOT NULL,
        problems TEXT NOT NULL,
        comment TEXT NOT NULL);
    CREATE INDEX maps_hash ON maps(hash);
    CREATE INDEX maps_folder ON maps(folder);
    CREATE INDEX maps_name ON maps(name COLLATE NOCASE);
    CREATE INDEX maps_players ON maps(maxPlayers);
    CREATE VIRTUAL TABLE maps_text USING fts5(
        name, author, description, players, loadingText, loadingTitle, loadingSubtitle, comment,
        fileName, content='maps', content_rowid='id',
        tokenize='unicode61 remove_diacritics 2', prefix='1 2 3');
    CREATE TRIGGER maps_added AFTER INSERT ON maps BEGIN
        INSERT INTO maps_text(rowid, name, author, description, players, loadingText,
                              loadingTitle, loadingSubtitle, comment, fileName)
        VALUES (new.id, new.name, new.author, new.description, new.players, new.loadingText,
                new.loadingTitle, new.loadingSubtitle, new.comment, new.fileName);
    END;
    CREATE TRIGGER maps_removed AFTER DELETE ON maps BEGIN
        INSERT INTO maps_text(maps_text, rowid, name, author, description, players, loadingText,
                              loadingTitle, loadingSubtitle, comment, fileName)
        VALUES ('delete', old.id, old.name, old.author, old.description, old.players,
                old.loadingText, old.loadingTitle, old.loadingSubtitle, old.comment,
                old.fileName);
    END;
    )sql",
    // 2: tags and ratings, which belong to a content and so outlive a rename or a move.
    R"sql(
    CREATE TABLE tags(
        hash TEXT NOT NULL,
        tag TEXT NOT NULL COLLATE NOCASE,
        PRIMARY KEY(hash, tag)) WITHOUT ROWID;
    CREATE INDEX tags_tag ON tags(tag);
    CREATE TABLE ratings(
        hash TEXT PRIMARY KEY,
        rating INTEGER NOT NULL CHECK(rating BETWEEN 1 AND 5)) WITHOUT ROWID;
    )sql",
    // 3: the name index covers the name order (name, then path), so that a find sorted by name
    // walks it instead of sorting every match.
    R"sql(
    DROP INDEX maps_name;
    CREATE INDEX maps_name ON maps(name COLLATE NOCASE, path);
    )sql",
    // 4: whether the file opened as an archive is kept; the full-text index is written by the
    // program beside each row instead of by triggers, which cost a subprogram on every insert.
    R"sql(
    ALTER TABLE maps ADD COLUMN opened INTEGER NOT NULL DEFAULT 1;
    UPDATE maps SET opened = 0 WHERE problems LIKE 'not a readable MPQ archive%';
    DROP TRIGGER maps_added;
    DROP TRIGGER maps_removed;
    )sql",
    // 5: tags are compared by their folded form (Unicode case folding, accents aside), as the
    // words of a find are; a map's tags that fold to one are merged, the first in order kept.
    R"sql(
    CREATE TABLE folded_tags(
        hash TEXT NOT NULL,
        key TEXT NOT NULL,
        tag TEXT NOT NULL COLLATE NOCASE,
        PRIMARY KEY(hash, key)) WITHOUT ROWID;
    INSERT OR IGNORE INTO folded_tags(hash, key, tag)
        SELECT hash, tolvane_folded(tag), tag FROM tags ORDER BY hash, tag;
    DROP TABLE tags;
    ALTER TABLE folded_tags RENAME TO tags;
    CREATE INDEX tags_key ON tags(key);
    )sql",
    // 6: the folders of the collection; thumbnails kept once per content, in their own table,
    // so that a picture always belongs to its map whatever the row ids become.
    R"sql(
    CREATE TABLE roots(path BLOB PRIMARY KEY) WITHOUT ROWID;
    CREATE TABLE thumbnails(
        hash TEXT PRIMARY KEY,
        picture BLOB NOT NULL);
    INSERT OR IGNORE INTO thumbnails(hash, picture)
        SELECT hash, thumbnail FROM maps WHERE hash <> '' AND length(thumbnail) > 0;
    ALTER TABLE maps DROP COLUMN thumbnail;
    )sql",
    // 7: a member's problem says what is wrong with it (missing, empty, undecodable or
    // unreadable) instead of calling every one damaged, and an empty member was taken for one
    // that cannot be read whole: the maps with such problems are read again at the next index.
    R"sql(
    UPDATE maps SET mtime = -1 WHERE problems LIKE '%: damaged%';
    )sql",
    // 8: how many maps share each content, kept as maps come and go, so that a row's copies are
    // read instead of counted again for every row of one content; a file that did not open as
    // an archive (an empty one, say) is no map and nobody's copy. The counts are made afresh
    // whatever the table held.
    R"sql(
    CREATE TABLE IF NOT EXISTS contents(
        hash TEXT PRIMARY KEY,
        copies INTEGER NOT NULL) WITHOUT ROWID;
    DELETE FROM contents;
    INSERT INTO contents(hash, copies)
        SELECT hash, count(*) FROM maps WHERE hash <> '' AND opened = 1 GROUP BY hash;
    )sql",
    // 9: a map that no other map can be a copy of is known by a partial identity (its size and
    // time, read from the folder) until it must be compared, and hashed whole then. Maps are
    // found by size; tagged_sizes keeps the sizes of the contents that carry tags or a rating,
    // even once no map has them, so that a file of such a size is always hashed whole and its
    // tags follow it; completed_identities gives the content hash a partial identity became.
    // The step may run again over its own tables.
    R"sql(
    CREATE INDEX IF NOT EXISTS maps_size ON maps(size);
    CREATE TABLE IF NOT EXISTS tagged_sizes(size INTEGER PRIMARY KEY) WITHOUT ROWID;
    INSERT OR IGNORE INTO tagged_sizes(size)
        SELECT size FROM maps WHERE hash IN (SELECT hash FROM tags UNION SELECT hash FROM ratings);
    CREATE TABLE IF NOT EXISTS completed_identities(
        partial TEXT PRIMARY KEY,
        hash TEXT NOT NULL) WITHOUT ROWID;
    )sql",
    // 10: a map's players are the user slots of its lobby, the header's figure is kept apart; the
    // lobby's other facts (computer slots, team layout, least game version and its cause, script,
    // the game that saved the map) and whether it could be read get columns. Every map is read
    // again at the next index, to fill them.
    R"sql(
    DROP INDEX maps_players;
    ALTER TABLE maps RENAME COLUMN maxPlayers TO headerPlayers;
    ALTER TABLE maps ADD COLUMN maxPlayers INTEGER NOT NULL DEFAULT 0;
    ALTER TABLE maps ADD COLUMN computerSlots INTEGER NOT NULL DEFAULT 0;
    ALTER TABLE maps ADD COLUMN layout TEXT NOT NULL DEFAULT '';
    ALTER TABLE maps ADD COLUMN leastVersion INTEGER NOT NULL DEFAULT 0;
    ALTER TABLE maps ADD COLUMN leastVersionCause TEXT NOT NULL DEFAULT '';
    ALTER TABLE maps ADD COLUMN script TEXT NOT NULL DEFAULT '';
    ALTER TABLE maps ADD COLUMN savedWith TEXT NOT NULL DEFAULT '';
    ALTER TABLE maps ADD COLUMN lobby INTEGER NOT NULL DEFAULT 0;
    CREATE INDEX maps_players ON maps(maxPlayers);
    UPDATE maps SET mtime = -1;
    )sql",
    // 11: the full-text index finds the words run together in file names ("lost temple" finds
    // "(4)LostTemple.w3x"): file_words keeps, per map, its file name with those words split apart
    // (tolvane_file_words, fileNameSearchText), and the index reads its texts from maps_indexed,
    // the maps with those words, instead of the file name as it is; it is made again from the
    // maps. The step may run again over its own tables.
    R"sql(
    CREATE TABLE IF NOT EXISTS file_words(
        id INTEGER PRIMARY KEY,
        words TEXT NOT NULL);
    INSERT OR REPLACE INTO file_words(id, words) SELECT id, tolvane_file_words(fileName) FROM maps;
    DROP VIEW IF EXISTS maps_indexed;
    CREATE VIEW maps_indexed AS
        SELECT m.id, m.name, m.author, m.description, m.players, m.loadingText, m.loadingTitle,
               m.loadingSubtitle, m.comment, coalesce(w.words, m.fileName) AS fileWords
        FROM maps m LEFT JOIN file_words w ON w.id = m.id;
    DROP TABLE IF EXISTS maps_text;
    CREATE VIRTUAL TABLE maps_text USING fts5(
        name, author, description, players, loadingText, loadingTitle, loadingSubtitle, comment,
        fileWords, content='maps_indexed', content_rowid='id',
        tokenize='unicode61 remove_diacritics 2', prefix='1 2 3');
    INSERT INTO maps_text(maps_text) VALUES ('rebuild');
    )sql",
};

int64_t schemaVersion(Database& db) {
    Statement version(db, "PRAGMA user_version");
    return version.step() ? version.integer(0) : 0;
}

} // namespace

std::span<const char* const> catalogueMigrations() {
    return Migrations;
}

void migrateCatalogue(Database& db, const std::string& path, DatabaseAccess access) {
    // Read before anything is written: a newer catalogue must stay exactly as it is.
    const int64_t found = schemaVersion(db);
    if (found > CatalogueSchemaVersion) {
        throw CatalogueError(translateFormat(
            "le catalogue « %1$s » a la version de schéma %2$s, plus récente que celles que ce "
            "Tolvane connaît (%3$s) ; il est laissé tel quel : utilisez un Tolvane plus récent "
            "ou un autre fichier --db",
            path, found, CatalogueSchemaVersion));
    }
    if (found == CatalogueSchemaVersion) {
        return;
    }
    if (found == 0 && access == DatabaseAccess::Read) {
        throw CatalogueMissing(translateFormat("il n'y a pas de catalogue à « %1$s »", path));
    }
    if (db.readOnly()) {
        throw CatalogueError(
            translateFormat("le catalogue « %1$s » a la version de schéma %2$s et doit passer à "
                            "la version %3$s, mais il ne peut pas être écrit",
                            path, found, CatalogueSchemaVersion));
    }
    db.execute("PRAGMA journal_mode = WAL");
    Transaction transaction(db);
    // Read again under the write lock: another process may have migrated meanwhile.
    const int64_t version = schemaVersion(db);
    if (version >= CatalogueSchemaVersion) {
        return;
    }
    for (int64_t step = version; step < CatalogueSchemaVersion; ++step) {
        db.execute(Migrations[static_cast<size_t>(step)]);
    }
    db.execute(("PRAGMA user_version = " + std::to_string(CatalogueSchemaVersion)).c_str());
    transaction.commit();
}

} // namespace tolvane
