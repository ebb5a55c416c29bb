// The rows of the maps, added, changed and removed, with the full-text index and the count of
// each content's copies kept in step.
#include "catalogue/catalogue.h"
#include "catalogue/catalogue_sql.h"
#include "catalogue/words.h"
#include "mapinfo/map_text.h"
#include "platform/path_steps.h"
#include "platform/utf8.h"

#include <array>
#include <filesystem>
#include <optional>
#include <utility>

namespace tolvane {
namespace {

namespace fs = std::filesystem;

// The columns of the full-text index, in the order it declares them.
const std::string& textIndexColumns() {
    static const std::string columns = factColumnList("", true, false) + ", comment, fileWords";
    return columns;
}

// What the full-text index is told of a row.
enum class TextIndexStep {
    Forget, // the words it indexed for the row, to drop them; before the row changes or goes
    Add,    // the row's words, to index them; once the row is written
};

// Keeps the words of the file name of the row id (fileNameSearchText) for the full-text index;
// before the index is told the row's words.
void keepFileWords(Database& db, int64_t id, const std::string& fileName) {
    Statement(db, "INSERT OR REPLACE INTO file_words(id, words) VALUES (:id, :words)")
        .bind(":id", id)
        .bindText(":words", fileNameSearchText(fileName))
        .run();
}

// Tells the full-text index the words of the row id, read from the row as it is now. The index
// keeps no copy of the texts: it forgets a row's words only when told them again, so Forget must
// come while the row still holds the words that Add gave it.
void updateTextIndex(Database& db, int64_t id, TextIndexStep step) {
    static const std::array<std::string, 2> sql = {
        "INSERT INTO maps_text(maps_text, rowid, " + textIndexColumns() +
            ") SELECT 'delete', id, " + textIndexColumns() + " FROM maps_indexed WHERE id = :id",
        "INSERT INTO maps_text(rowid, " + textIndexColumns() + ") SELECT id, " +
            textIndexColumns() + " FROM maps_indexed WHERE id = :id",
    };
    Statement(db, sql[step == TextIndexStep::Forget ? 0 : 1]).bind(":id", id).run();
}

// The id of the row of the map at path; nothing when it is not catalogued.
std::optional<int64_t> rowIdAt(Database& db, const std::string& path) {
    Statement select(db, "SELECT id FROM maps WHERE path = :path");
    select.bindBlob(":path", path);
    if (!select.step()) {
        return std::nullopt;
    }
    return select.integer(0);
}

} // namespace

void Catalogue::putMap(const MapRecord& record) {
    static const std::string insertSql =
        "INSERT INTO maps(path, folder, fileName, size, mtime, hash, comment, " +
        factColumnList("", false, false) +
        ") VALUES (:path, :folder, :fileName, :size, :mtime, :hash, :comment, " +
        factColumnList(":", false, false) + ") RETURNING id";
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
    keepFileWords(db_, id, fileName);
    updateTextIndex(db_, id, TextIndexStep::Add);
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

void Catalogue::removeMap(const std::string& path) {
    Transaction transaction(db_);
    if (const std::optional<int64_t> id = rowIdAt(db_, path)) {
        updateTextIndex(db_, *id, TextIndexStep::Forget);
        std::string counted; // the content it was counted a copy of, if any
        {
            Statement remove(db_, "DELETE FROM maps WHERE id = :id RETURNING hash, opened");
            remove.bind(":id", *id);
            if (remove.step() && remove.integer(1) != 0) {
                counted = remove.text(0);
            }
            remove.run();
        }
        Statement(db_, "DELETE FROM file_words WHERE id = :id").bind(":id", *id).run();
        if (!counted.empty()) {
            Statement(db_, "UPDATE contents SET copies = copies - 1 WHERE hash = :hash")
                .bindText(":hash", counted)
                .run();
            Statement(db_, "DELETE FROM contents WHERE hash = :hash AND copies <= 0")
                .bindText(":hash", counted)
                .run();
        }
    }
    transaction.commit();
}

void Catalogue::setComment(const std::string& path, const std::string& comment) {
    Transaction transaction(db_);
    changeRow(path, [&](int64_t id) {
        Statement(db_, "UPDATE maps SET comment = :comment WHERE id = :id")
            .bindText(":comment", toWellFormedUtf8(comment))
            .bind(":id", id)
            .run();
    });
    transaction.commit();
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
            const std::string fileName = toWellFormedUtf8(fs::path(moved).filename().string());
            Statement(db_, "UPDATE maps SET path = :path, folder = :folder, fileName = :fileName "
                           "WHERE id = :id")
                .bindBlob(":path", moved)
                .bindBlob(":folder", parentFolderOf(moved))
                .bindText(":fileName", fileName)
                .bind(":id", id)
                .run();
            keepFileWords(db_, id, fileName);
        });
    }
    transaction.commit();
    return moves.size();
}

template <typename Change>
void Catalogue::changeRow(const std::string& path, const Change& change) {
    const std::optional<int64_t> id = rowIdAt(db_, path);
    if (!id) {
        return;
    }
    updateTextIndex(db_, *id, TextIndexStep::Forget);
    change(*id);
    updateTextIndex(db_, *id, TextIndexStep::Add);
}

} // namespace tolvane
