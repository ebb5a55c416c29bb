#include "catalogue/catalogue.h"

#include "catalogue/map_columns.h"
#include "catalogue/relevance.h"
#include "mapinfo/map_text.h"
#include "platform/ascii_case.h"
#include "platform/i18n.h"
#include "platform/path_steps.h"

#include <algorithm>
#include <filesystem>
#include <glib.h>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sqlite3.h>
#include <unistd.h>
#include <utility>
#include <variant>

namespace tolvane {
namespace {

namespace fs = std::filesystem;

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
};

// The row columns before the facts, in this order.
enum RowColumn : int {
    RowId,
    RowPath,
    RowFolder,
    RowFileName,
    RowSize,
    RowMtime,
    RowHash,
    RowComment,
    RowRating,
    RowTags,
    RowCopies,
    RowFirstFact
};

// How many catalogued maps share a map's content (an unreadable file, or one that is no map, has
// none to share).
constexpr std::string_view CopiesOf =
    "CASE WHEN m.hash = '' OR m.opened = 0 THEN 1 ELSE "
    "coalesce((SELECT k.copies FROM contents k WHERE k.hash = m.hash), 1) END";

// Rows read at once by a find.
constexpr size_t RowsPerRead = 500;

// "m.name, m.author, ...": the facts' columns read into rows, prefix before each.
std::string factColumnList(std::string_view prefix, bool searchedOnly, bool rowsOnly) {
    std::string list;
    for (const FactColumn& column : FactColumns) {
        if ((searchedOnly && !column.searched) || (rowsOnly && !column.inRows)) {
            continue;
        }
        list.append(list.empty() ? "" : ", ").append(prefix).append(column.column);
    }
    return list;
}

const std::string& rowSelect() {
    static const std::string sql =
        "SELECT m.id, m.path, m.folder, m.fileName, m.size, m.mtime, m.hash, m.comment, "
        "coalesce(r.rating, 0), (SELECT group_concat(tag, char(10)) FROM "
        "(SELECT tag FROM tags t WHERE t.hash = m.hash ORDER BY tag)), " +
        std::string(CopiesOf) + ", " + factColumnList("m.", false, true) +
        " FROM maps m LEFT JOIN ratings r ON r.hash = m.hash";
    return sql;
}

// The columns of the full-text index, in the order it declares them.
const std::string& textIndexColumns() {
    static const std::string columns = factColumnList("", true, false) + ", comment, fileName";
    return columns;
}

std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        lines.emplace_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

std::string joinLines(const std::vector<std::string>& lines) {
    std::string joined;
    for (const std::string& line : lines) {
        joined += (joined.empty() ? "" : "\n") + line;
    }
    return joined;
}

std::string parameterOf(const FactColumn& column) {
    return ":" + std::string(column.column);
}

// Binds each fact of facts to its column's parameter; searchedOnly binds the texts alone.
void bindFacts(Statement& statement, const CatalogueFacts& facts, bool searchedOnly) {
    CatalogueFacts& fields = const_cast<CatalogueFacts&>(facts); // only read below
    for (const FactColumn& column : FactColumns) {
        if (searchedOnly && !column.searched) {
            continue;
        }
        const std::string name = parameterOf(column);
        std::visit(
            [&](auto* value) {
                using Value = std::remove_pointer_t<decltype(value)>;
                if constexpr (std::is_same_v<Value, std::string>) {
                    statement.bindText(name, toWellFormedUtf8(*value));
                } else if constexpr (std::is_same_v<Value, std::vector<std::string>>) {
                    statement.bindText(name, toWellFormedUtf8(joinLines(*value)));
                } else if constexpr (std::is_same_v<Value, std::vector<uint8_t>>) {
                    statement.bindBlob(name, std::span<const uint8_t>(*value));
                } else {
                    statement.bind(name, static_cast<int64_t>(*value));
                }
            },
            column.field(fields));
    }
}

CatalogueRow readRow(const Statement& s) {
    CatalogueRow row;
    row.id = s.integer(RowId);
    row.path = s.text(RowPath);
    row.folder = s.text(RowFolder);
    row.fileName = s.text(RowFileName);
    row.size = s.integer(RowSize);
    row.mtimeNs = s.integer(RowMtime);
    row.hash = s.text(RowHash);
    row.comment = s.text(RowComment);
    row.rating = static_cast<int>(s.integer(RowRating));
    row.tags = splitLines(s.text(RowTags));
    row.copies = s.integer(RowCopies);
    int c = RowFirstFact;
    for (const FactColumn& column : FactColumns) {
        if (!column.inRows) {
            continue;
        }
        std::visit(
            [&](auto* value) {
                using Value = std::remove_pointer_t<decltype(value)>;
                if constexpr (std::is_same_v<Value, std::string>) {
                    *value = s.text(c);
                } else if constexpr (std::is_same_v<Value, std::vector<std::string>>) {
                    *value = splitLines(s.text(c));
                } else if constexpr (std::is_same_v<Value, std::vector<uint8_t>>) {
                    const std::string_view bytes = s.blob(c);
                    value->assign(bytes.begin(), bytes.end());
                } else if constexpr (std::is_same_v<Value, bool>) {
                    *value = s.integer(c) != 0;
                } else {
                    *value = static_cast<Value>(s.integer(c));
                }
            },
            column.field(row.facts));
        ++c;
    }
    return row;
}

std::vector<CatalogueRow> readRows(Statement& statement) {
    std::vector<CatalogueRow> rows;
    while (statement.step()) {
        rows.push_back(readRow(statement));
    }
    return rows;
}

int64_t schemaVersion(Database& db) {
    Statement version(db, "PRAGMA user_version");
    return version.step() ? version.integer(0) : 0;
}

// Brings the schema up to date. Reading the version takes no lock that a writer holds, so a
// catalogue that needs nothing is opened without waiting for anyone and without writing.
void migrate(Database& db, const std::string& path, DatabaseAccess access) {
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

// Tags are kept on one line each: control characters become blanks, blanks are trimmed.
std::string cleanTag(std::string_view tag) {
    std::string clean;
    for (const char c : tag) {
        clean += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
    }
    const size_t first = clean.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    return toWellFormedUtf8(clean.substr(first, clean.find_last_not_of(' ') - first + 1));
}

bool isWordByte(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80;
}

std::vector<std::string> wordsOf(std::string_view text) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && !isWordByte(static_cast<unsigned char>(text[i]))) {
            ++i;
        }
        const size_t start = i;
        while (i < text.size() && isWordByte(static_cast<unsigned char>(text[i]))) {
            ++i;
        }
        if (i > start) {
            words.emplace_back(text.substr(start, i - start));
        }
    }
    return words;
}

// Whether c is an accent or another mark written apart from its letter.
bool isMark(gunichar c) {
    const GUnicodeType type = g_unichar_type(c);
    return type == G_UNICODE_NON_SPACING_MARK || type == G_UNICODE_SPACING_MARK ||
           type == G_UNICODE_ENCLOSING_MARK;
}

// Whether c belongs to a word, as the full-text index's tokenizer counts it: letters, numbers,
// marks and private-use characters.
bool isWordCharacter(gunichar c) {
    switch (g_unichar_type(c)) {
    case G_UNICODE_LOWERCASE_LETTER:
    case G_UNICODE_MODIFIER_LETTER:
    case G_UNICODE_OTHER_LETTER:
    case G_UNICODE_TITLECASE_LETTER:
    case G_UNICODE_UPPERCASE_LETTER:
    case G_UNICODE_DECIMAL_NUMBER:
    case G_UNICODE_LETTER_NUMBER:
    case G_UNICODE_OTHER_NUMBER:
    case G_UNICODE_PRIVATE_USE:
        return true;
    default:
        return isMark(c);
    }
}

// The runs of word characters in text; a byte that starts no UTF-8 character separates words.
std::vector<std::string> searchWordsOf(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    const char* p = text.data();
    const char* const end = text.data() + text.size();
    while (p < end) {
        const gunichar c = g_utf8_get_char_validated(p, end - p);
        const bool valid = c != static_cast<gunichar>(-1) && c != static_cast<gunichar>(-2);
        const size_t length = valid ? static_cast<size_t>(g_utf8_next_char(p) - p) : 1;
        if (valid && c != 0 && isWordCharacter(c)) {
            word.append(p, length);
        } else if (!word.empty()) {
            words.push_back(std::exchange(word, {}));
        }
        p += length;
    }
    if (!word.empty()) {
        words.push_back(std::move(word));
    }
    return words;
}

// "3", "v3", "3b", "v12a": a version number once the text is split into words.
bool isVersionWord(std::string_view word) {
    if (word == "v" || word == "ver" || word == "version") {
        return true;
    }
    if (word.starts_with('v')) {
        word.remove_prefix(1);
    }
    size_t digits = 0;
    while (digits < word.size() && word[digits] >= '0' && word[digits] <= '9') {
        ++digits;
    }
    return digits > 0 && (digits == word.size() || (digits + 1 == word.size() &&
                                                    word[digits] >= 'a' && word[digits] <= 'z'));
}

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

// A find that keeps its first n rows in name order walks the name index when the words match
// more than this many maps per row kept.
constexpr int64_t BroadMatchPerRow = 4;

// A find by relevance whose words match more maps than this is ranked by RelevanceRanking.
constexpr int64_t BroadRankedMatch = 2000;

} // namespace

std::span<const char* const> catalogueMigrations() {
    return Migrations;
}

UserLocation defaultCatalogueLocation() {
    UserLocation location = userDataFolder();
    if (!location.path.empty()) {
        location.path = (fs::path(location.path) / "tolvane" / "catalogue.sqlite").string();
    }
    return location;
}

std::string foldedText(std::string_view text) {
    const std::string valid = toWellFormedUtf8(text);
    const std::unique_ptr<gchar, decltype(&g_free)> decomposed(
        g_utf8_normalize(valid.data(), static_cast<gssize>(valid.size()), G_NORMALIZE_NFKD),
        g_free);
    std::string bare;
    for (const gchar* p = decomposed.get(); *p != '\0'; p = g_utf8_next_char(p)) {
        if (!isMark(g_utf8_get_char(p))) {
            bare.append(p, static_cast<size_t>(g_utf8_next_char(p) - p));
        }
    }
    const std::unique_ptr<gchar, decltype(&g_free)> folded(
        g_utf8_casefold(bare.data(), static_cast<gssize>(bare.size())), g_free);
    const std::unique_ptr<gchar, decltype(&g_free)> composed(
        g_utf8_normalize(folded.get(), -1, G_NORMALIZE_NFC), g_free);
    return composed.get();
}

namespace {

// The words of a find's text once repeated ones are merged; throws CatalogueQueryTooLong past
// the bounds.
std::vector<std::string> distinctSearchWords(std::string_view text) {
    if (text.size() > MaxQueryBytes) {
        throw CatalogueQueryTooLong(
            translateFormat("La recherche dépasse %1$s octets ; raccourcissez-la.", MaxQueryBytes));
    }
    std::vector<std::string> words;
    std::set<std::string> seen;
    for (std::string& word : searchWordsOf(text)) {
        if (seen.insert(foldedText(word)).second) {
            words.push_back(std::move(word));
        }
    }
    if (words.size() > MaxQueryWords) {
        throw CatalogueQueryTooLong(translateFormat(
            "La recherche compte plus de %1$s mots différents ; retirez-en.", MaxQueryWords));
    }
    return words;
}

} // namespace

std::optional<std::string> queryTextProblem(std::string_view text) {
    try {
        distinctSearchWords(text);
        return std::nullopt;
    } catch (const CatalogueQueryTooLong& error) {
        return error.what();
    }
}

std::string ftsQueryOf(std::string_view text) {
    std::string query;
    for (const std::string& word : distinctSearchWords(text)) {
        query += (query.empty() ? "\"" : " \"") + word + "\"*";
    }
    return query;
}

std::string nameWithoutVersion(std::string_view name) {
    const std::string lower = lowerCaseAscii(name);
    std::string kept;
    for (const std::string& word : wordsOf(lower)) {
        if (!isVersionWord(word)) {
            kept += (kept.empty() ? "" : " ") + word;
        }
    }
    return kept;
}

Catalogue::Catalogue(const std::string& path, DatabaseAccess access, const DatabaseOptions& options)
    : db_(openDatabase(path, access, options, madeFolders_)) {
    try {
        db_.defineFunction("tolvane_folded", &foldedText);
        db_.execute("PRAGMA synchronous = NORMAL");
        db_.execute("PRAGMA foreign_keys = ON");
        migrate(db_, path, access);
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

void Catalogue::putMap(const MapRecord& record) {
    static const std::string insertSql =
        "INSERT INTO maps(path, folder, fileName, size, mtime, hash, comment, " +
        factColumnList("", false, false) +
        ") VALUES (:path, :folder, :fileName, :size, :mtime, :hash, :comment, " +
        factColumnList(":", false, false) + ") RETURNING id";
    static const std::string indexSql = "INSERT INTO maps_text(rowid, " + textIndexColumns() +
                                        ") VALUES (:id, " + factColumnList(":", true, false) +
                                        ", :comment, :fileName)";
    Transaction transaction(db_);
    removeMap(record.path);
    const std::string fileName = toWellFormedUtf8(fs::path(record.path).filename().string());
    const std::string comment = toWellFormedUtf8(record.comment);
    int64_t id = 0;
    {
        Statement insert(db_, insertSql);
        insert.bindBlob(":path", record.path)
            .bindBlob(":folder", parentFolderOf(record.path))
            .bindText(":fileName", fileName)
            .bind(":size", record.size)
            .bind(":mtime", record.mtimeNs)
            .bindText(":hash", record.hash)
            .bindText(":comment", comment);
        bindFacts(insert, record.facts, false);
        if (!insert.step()) {
            db_.fail("a map was not inserted");
        }
        id = insert.integer(0);
        insert.run();
    }
    Statement index(db_, indexSql);
    index.bind(":id", id).bindText(":comment", comment).bindText(":fileName", fileName);
    bindFacts(index, record.facts, true);
    index.run();
    if (!record.hash.empty() && record.facts.opened) {
        Statement(db_, "INSERT INTO contents(hash, copies) VALUES (:hash, 1) "
                       "ON CONFLICT(hash) DO UPDATE SET copies = copies + 1")
            .bindText(":hash", record.hash)
            .run();
    }
    // A map that could not be read has no content to keep a picture for.
    if (!record.hash.empty() && !record.facts.thumbnail.empty()) {
        Statement(db_, "INSERT OR REPLACE INTO thumbnails(hash, picture) VALUES (:hash, :picture)")
            .bindText(":hash", record.hash)
            .bindBlob(":picture", std::span<const uint8_t>(record.facts.thumbnail))
            .run();
    }
    transaction.commit();
}

namespace {

// The full-text index keeps no copy of the texts: it is told the words it indexed to forget
// them, and reads the new ones from the row.
const std::string& unindexSql() {
    static const std::string sql = "INSERT INTO maps_text(maps_text, rowid, " + textIndexColumns() +
                                   ") SELECT 'delete', id, " + textIndexColumns() +
                                   " FROM maps WHERE path = :path";
    return sql;
}

} // namespace

void Catalogue::removeMap(const std::string& path) {
    Transaction transaction(db_);
    Statement(db_, unindexSql()).bindBlob(":path", path).run();
    std::string counted; // the content it was counted a copy of, if any
    {
        Statement remove(db_, "DELETE FROM maps WHERE path = :path RETURNING hash, opened");
        remove.bindBlob(":path", path);
        if (remove.step() && remove.integer(1) != 0) {
            counted = remove.text(0);
        }
        remove.run();
    }
    if (!counted.empty()) {
        Statement(db_, "UPDATE contents SET copies = copies - 1 WHERE hash = :hash")
            .bindText(":hash", counted)
            .run();
        Statement(db_, "DELETE FROM contents WHERE hash = :hash AND copies <= 0")
            .bindText(":hash", counted)
            .run();
    }
    transaction.commit();
}

void Catalogue::setComment(const std::string& path, const std::string& comment) {
    static const std::string reindexSql = "INSERT INTO maps_text(rowid, " + textIndexColumns() +
                                          ") SELECT id, " + textIndexColumns() +
                                          " FROM maps WHERE path = :path";
    Transaction transaction(db_);
    Statement(db_, unindexSql()).bindBlob(":path", path).run();
    Statement(db_, "UPDATE maps SET comment = :comment WHERE path = :path")
        .bindText(":comment", toWellFormedUtf8(comment))
        .bindBlob(":path", path)
        .run();
    Statement(db_, reindexSql).bindBlob(":path", path).run();
    transaction.commit();
}

std::vector<CatalogueRow> Catalogue::find(const CatalogueQuery& query) {
    const std::vector<int64_t> ids = findIds(query);
    std::vector<CatalogueRow> rows;
    rows.reserve(ids.size());
    for (size_t first = 0; first < ids.size(); first += RowsPerRead) {
        const size_t count = std::min(RowsPerRead, ids.size() - first);
        std::vector<CatalogueRow> read = rowsWithIds(std::span(ids).subspan(first, count));
        std::move(read.begin(), read.end(), std::back_inserter(rows));
    }
    return rows;
}

namespace {

// The SQL that selects the ids of a find's maps, each condition with its parameter's name in it:
// in the order asked (with the find's limit), or in no order at all. *narrowed, when given, tells
// whether a condition other than the words applies.
std::string idSelectSql(const CatalogueQuery& query, const std::string& fts, bool ordered,
                        bool walkNameIndex, bool* narrowed = nullptr) {
    const bool ranked = ordered && query.sort == CatalogueSort::Relevance && !fts.empty();
    const CatalogueSort sort =
        query.sort == CatalogueSort::Relevance && fts.empty() ? CatalogueSort::Name : query.sort;
    std::string sql;
    if (ranked) {
        // Ranked by the full-text table itself, which is then read first.
        sql = "SELECT m.id FROM maps_text JOIN maps m ON m.id = maps_text.rowid LEFT JOIN "
              "ratings r ON r.hash = m.hash WHERE maps_text MATCH :fts";
    } else {
        sql = "SELECT m.id FROM maps m";
        sql += walkNameIndex ? " INDEXED BY maps_name" : "";
        sql += " LEFT JOIN ratings r ON r.hash = m.hash WHERE 1";
        if (!fts.empty()) {
            sql += " AND m.id IN (SELECT rowid FROM maps_text WHERE maps_text MATCH :fts)";
        }
    }
    if (narrowed != nullptr) {
        *narrowed = false;
    }
    // The conditions that apply, each with its parameter's name in it; bound by selectIds.
    const auto condition = [&](bool applies, std::string_view text) {
        if (applies) {
            sql.append(" AND ").append(text);
            if (narrowed != nullptr) {
                *narrowed = true;
            }
        }
    };
    condition(query.minPlayers.has_value(), "m.maxPlayers >= :minPlayers");
    condition(query.maxPlayers.has_value(), "m.maxPlayers <= :maxPlayers");
    condition(!query.tileset.empty(), "m.tileset = :tileset");
    condition(query.formatVersion.has_value(), "m.formatVersion = :formatVersion");
    condition(!query.tag.empty(),
              "EXISTS (SELECT 1 FROM tags t WHERE t.hash = m.hash AND t.key = :tag)");
    condition(query.minRating.has_value(), "r.rating >= :minRating");
    condition(query.customPreviewOnly, "m.customPreview = 1");
    condition(query.copiesOnly, "m.hash <> '' AND m.opened = 1 AND (SELECT k.copies FROM "
                                "contents k WHERE k.hash = m.hash) > 1");
    condition(query.problemsOnly, "m.problems <> ''");
    condition(!query.folder.empty(), "m.folder = :folder");
    if (!ordered) {
        return sql;
    }
    static const std::map<CatalogueSort, std::string> orders = {
        {CatalogueSort::Relevance, relevanceSql()},
        {CatalogueSort::Name, "m.name COLLATE NOCASE"},
        {CatalogueSort::FileName, "m.fileName COLLATE NOCASE"},
        {CatalogueSort::Author, "m.author COLLATE NOCASE"},
        {CatalogueSort::Players, "m.maxPlayers"},
        {CatalogueSort::PlayableArea, "m.playableWidth * m.playableHeight"},
        {CatalogueSort::Tileset, "m.tileset"},
        {CatalogueSort::FormatVersion, "m.formatVersion"},
        {CatalogueSort::Rating, "coalesce(r.rating, 0)"},
        {CatalogueSort::Tags, "(SELECT min(tag) FROM tags t WHERE t.hash = m.hash) IS NULL, "
                              "(SELECT min(tag) FROM tags t WHERE t.hash = m.hash)"},
        {CatalogueSort::Folder, "m.folder"},
        {CatalogueSort::Size, "m.size"},
        {CatalogueSort::Date, "m.mtime"},
        {CatalogueSort::Copies, std::string(CopiesOf)},
        {CatalogueSort::Problems, "m.problems = '', m.problems"},
    };
    const std::string direction = query.descending && !ranked ? " DESC" : "";
    sql += " ORDER BY " + orders.at(sort) + direction;
    sql += sort == CatalogueSort::Name ? ", m.path" + direction : ", m.name COLLATE NOCASE, m.path";
    sql += query.limit ? " LIMIT :limit" : "";
    return sql;
}

std::vector<int64_t> selectIds(Database& db, const std::string& sql, const CatalogueQuery& query,
                               const std::string& fts, bool ordered) {
    Statement select(db, sql);
    if (!fts.empty()) {
        select.bindText(":fts", fts);
    }
    if (query.minPlayers) {
        select.bind(":minPlayers", *query.minPlayers);
    }
    if (query.maxPlayers) {
        select.bind(":maxPlayers", *query.maxPlayers);
    }
    if (!query.tileset.empty()) {
        select.bindText(":tileset", query.tileset);
    }
    if (query.formatVersion) {
        select.bind(":formatVersion", *query.formatVersion);
    }
    if (!query.tag.empty()) {
        select.bindText(":tag", foldedText(cleanTag(query.tag)));
    }
    if (query.minRating) {
        select.bind(":minRating", *query.minRating);
    }
    if (!query.folder.empty()) {
        select.bindBlob(":folder", query.folder);
    }
    if (ordered && query.limit) {
        select.bind(":limit", *query.limit);
    }
    std::vector<int64_t> ids;
    while (select.step()) {
        ids.push_back(select.integer(0));
    }
    return ids;
}

} // namespace

std::vector<int64_t> Catalogue::findIds(const CatalogueQuery& query) {
    // The matching ids are found and ordered on narrow rows; the rows are read whole only when
    // shown. When only the first rows in name order are wanted and the words match many maps,
    // walking the name index until enough are found beats sorting every match.
    const std::string fts = ftsQueryOf(query.text);
    const CatalogueSort sort =
        query.sort == CatalogueSort::Relevance && fts.empty() ? CatalogueSort::Name : query.sort;
    if (sort == CatalogueSort::Relevance && !db_.inTransaction()) {
        // Words that match many maps are ranked by RelevanceRanking, which costs them far less
        // than SQL's order does; a narrow match costs SQL little. Inside a write transaction SQL
        // orders, as the ranking's copy of the catalogue's state could outlive a rollback.
        const ReadSnapshot snapshot(db_);
        if (textMatchesMoreThan(fts, BroadRankedMatch)) {
            bool narrowed = false;
            const std::string unordered = idSelectSql(query, fts, false, false, &narrowed);
            std::optional<std::vector<int64_t>> allowed;
            if (narrowed) {
                allowed = selectIds(db_, unordered, query, fts, false);
                std::sort(allowed->begin(), allowed->end());
            }
            std::optional<std::vector<int64_t>> ids =
                relevance_->rank(fts, allowed ? &*allowed : nullptr);
            if (ids) {
                // As SQL's LIMIT: a negative one is no limit.
                if (query.limit && *query.limit >= 0 && ids->size() > uint64_t(*query.limit)) {
                    ids->resize(static_cast<size_t>(*query.limit));
                }
                return *std::move(ids);
            }
        }
        return selectIds(db_, idSelectSql(query, fts, true, false), query, fts, true);
    }
    const bool walkNameIndex =
        sort == CatalogueSort::Name && query.limit &&
        (fts.empty() || textMatchesMoreThan(fts, BroadMatchPerRow * *query.limit));
    return selectIds(db_, idSelectSql(query, fts, true, walkNameIndex), query, fts, true);
}

std::vector<CatalogueRow> Catalogue::rowsWithIds(std::span<const int64_t> ids) {
    std::string list = "[";
    std::unordered_map<int64_t, size_t> places;
    for (size_t i = 0; i < ids.size(); ++i) {
        list += (i == 0 ? "" : ",") + std::to_string(ids[i]);
        places.emplace(ids[i], i);
    }
    list += "]";
    Statement select(db_, rowSelect() + " WHERE m.id IN (SELECT value FROM json_each(:ids))");
    select.bindText(":ids", list);
    std::vector<CatalogueRow> rows = readRows(select);
    std::sort(rows.begin(), rows.end(), [&](const CatalogueRow& a, const CatalogueRow& b) {
        return places.at(a.id) < places.at(b.id);
    });
    return rows;
}

bool Catalogue::textMatchesMoreThan(const std::string& fts, int64_t count) {
    Statement select(db_, "SELECT count(*) FROM (SELECT rowid FROM maps_text WHERE maps_text "
                          "MATCH :fts LIMIT :count)");
    select.bindText(":fts", fts).bind(":count", count + 1);
    return select.step() && select.integer(0) > count;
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
    select.bindText(":hash", hash);
    if (!select.step()) {
        return {};
    }
    const std::string_view bytes = select.blob(0);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

void Catalogue::addTags(const std::string& hash, const std::vector<std::string>& tags) {
    requireIdentity(hash);
    Transaction transaction(db_);
    for (const std::string& tag : tags) {
        if (const std::string clean = cleanTag(tag); !clean.empty()) {
            Statement(db_, "INSERT OR IGNORE INTO tags(hash, key, tag) VALUES (:hash, :key, :tag)")
                .bindText(":hash", hash)
                .bindText(":key", foldedText(clean))
                .bindText(":tag", clean)
                .run();
        }
    }
    transaction.commit();
}

void Catalogue::removeTags(const std::string& hash, const std::vector<std::string>& tags) {
    Transaction transaction(db_);
    for (const std::string& tag : tags) {
        Statement(db_, "DELETE FROM tags WHERE hash = :hash AND key = :key")
            .bindText(":hash", hash)
            .bindText(":key", foldedText(cleanTag(tag)))
            .run();
    }
    transaction.commit();
}

void Catalogue::setTags(const std::string& hash, const std::vector<std::string>& tags) {
    requireIdentity(hash);
    Transaction transaction(db_);
    Statement(db_, "DELETE FROM tags WHERE hash = :hash").bindText(":hash", hash).run();
    addTags(hash, tags);
    transaction.commit();
}

void Catalogue::setRating(const std::string& hash, int rating) {
    requireIdentity(hash);
    if (rating == 0) {
        Statement(db_, "DELETE FROM ratings WHERE hash = :hash").bindText(":hash", hash).run();
        return;
    }
    if (rating < 1 || rating > 5) {
        throw CatalogueError(
            translateFormat("une note va de 1 à 5 (0 la retire), pas %1$s", rating));
    }
    Statement(db_, "INSERT INTO ratings(hash, rating) VALUES (:hash, :rating) "
                   "ON CONFLICT(hash) DO UPDATE SET rating = excluded.rating")
        .bindText(":hash", hash)
        .bind(":rating", rating)
        .run();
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

bool Catalogue::inCollection(const std::string& path) {
    for (const std::string& root : roots()) {
        if (path == root || isBeneathFolder(path, root)) {
            return true;
        }
    }
    return false;
}

size_t Catalogue::removeUnder(const std::string& path) {
    Transaction transaction(db_);
    size_t removed = 0;
    for (const auto& [file, stamp] : filesUnder(path)) {
        removeMap(file);
        ++removed;
    }
    if (mapAt(path)) {
        removeMap(path);
        ++removed;
    }
    forgetUnusedThumbnails();
    transaction.commit();
    return removed;
}

size_t Catalogue::moveUnder(const std::string& from, const std::string& to) {
    Transaction transaction(db_);
    std::vector<std::pair<std::string, std::string>> moves;
    if (mapAt(from)) {
        moves.emplace_back(from, to);
    }
    for (const auto& [file, stamp] : filesUnder(from)) {
        moves.emplace_back(file, to + file.substr(from.size()));
    }
    for (const auto& move : moves) {
        const std::string& old = move.first;
        const std::string& moved = move.second;
        if (old == moved) {
            continue;
        }
        // A map already catalogued at the destination is the one replaced.
        removeMap(moved);
        changeRow(old, [&](int64_t id) {
            Statement(db_, "UPDATE maps SET path = :path, folder = :folder, fileName = :fileName "
                           "WHERE id = :id")
                .bindBlob(":path", moved)
                .bindBlob(":folder", parentFolderOf(moved))
                .bindText(":fileName", toWellFormedUtf8(fs::path(moved).filename().string()))
                .bind(":id", id)
                .run();
        });
    }
    transaction.commit();
    return moves.size();
}

template <typename Change>
void Catalogue::changeRow(const std::string& path, const Change& change) {
    // The full-text index is told the words it had, then the row's new ones.
    static const std::string unindexSql = "INSERT INTO maps_text(maps_text, rowid, " +
                                          textIndexColumns() + ") SELECT 'delete', id, " +
                                          textIndexColumns() + " FROM maps WHERE id = :id";
    static const std::string indexSql = "INSERT INTO maps_text(rowid, " + textIndexColumns() +
                                        ") SELECT id, " + textIndexColumns() +
                                        " FROM maps WHERE id = :id";
    Statement select(db_, "SELECT id FROM maps WHERE path = :path");
    select.bindBlob(":path", path);
    if (!select.step()) {
        return;
    }
    const int64_t id = select.integer(0);
    select.reset();
    Statement(db_, unindexSql).bind(":id", id).run();
    change(id);
    Statement(db_, indexSql).bind(":id", id).run();
}

void Catalogue::forgetUnusedThumbnails() {
    db_.execute("DELETE FROM thumbnails WHERE hash NOT IN (SELECT hash FROM maps)");
}

std::vector<DuplicateGroup> Catalogue::sameContent() {
    // A map that could not be read has no content identity, and a file that is no map is no
    // copy of anything: neither is anybody's duplicate.
    Statement select(db_, rowSelect() + " WHERE m.opened = 1 AND m.hash IN (SELECT hash FROM "
                                        "contents WHERE copies > 1) ORDER BY m.hash, m.path");
    std::vector<DuplicateGroup> groups;
    for (CatalogueRow& row : readRows(select)) {
        if (groups.empty() || groups.back().key != row.hash) {
            groups.push_back({row.hash, {}});
        }
        groups.back().maps.push_back(std::move(row));
    }
    return groups;
}

std::vector<DuplicateGroup> Catalogue::versionsOfOneMap() {
    Statement select(db_, rowSelect() + " ORDER BY m.path");
    std::map<std::string, std::vector<CatalogueRow>> byName;
    for (CatalogueRow& row : readRows(select)) {
        // A map that could not be read has no content to compare.
        std::string key =
            row.hash.empty() ? std::string() : nameWithoutVersion(row.facts.texts[InfoMapName]);
        if (!key.empty()) {
            byName[std::move(key)].push_back(std::move(row));
        }
    }
    std::vector<DuplicateGroup> groups;
    for (auto& [name, rows] : byName) {
        std::set<std::string> contents;
        for (const CatalogueRow& row : rows) {
            contents.insert(row.hash);
        }
        if (contents.size() > 1) {
            groups.push_back({name, std::move(rows)});
        }
    }
    return groups;
}

} // namespace tolvane
