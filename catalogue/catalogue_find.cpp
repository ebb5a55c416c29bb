// Finds: a find's text made into a full-text query, the SQL that selects the ids of its maps in
// the order asked, and the rows read for those ids.
#include "catalogue/catalogue.h"
#include "catalogue/catalogue_sql.h"
#include "catalogue/relevance.h"
#include "catalogue/words.h"
#include "platform/i18n.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

namespace tolvane {
namespace {

// Rows read at once by a find.
constexpr size_t RowsPerRead = 500;

// A find that keeps its first n rows in name order walks the name index when the words match
// more than this many maps per row kept.
constexpr int64_t BroadMatchPerRow = 4;

// A find by relevance whose words match more maps than this is ranked by RelevanceRanking.
constexpr int64_t BroadRankedMatch = 2000;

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
    condition(!query.layout.empty(), "m.layout = :layout");
    condition(!query.script.empty(), "m.script = :script");
    condition(query.playableWith.has_value(),
              "m.leastVersion > 0 AND m.leastVersion <= :playableWith");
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
        {CatalogueSort::Layout, "m.layout = '', m.maxPlayers, m.layout"},
        {CatalogueSort::LeastVersion, "m.leastVersion = 0, m.leastVersion"},
        {CatalogueSort::Script, "m.script = '', m.script"},
        {CatalogueSort::CopiesSpace, "m.size * (" + std::string(CopiesOf) + " - 1)"},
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
    if (!query.layout.empty()) {
        select.bindText(":layout", query.layout);
    }
    if (!query.script.empty()) {
        select.bindText(":script", query.script);
    }
    if (query.playableWith) {
        select.bind(":playableWith", *query.playableWith);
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

std::vector<CatalogueRow> Catalogue::find(const CatalogueQuery& query) {
    std::vector<CatalogueRow> rows;
    findInBatches(query, [&rows](std::vector<CatalogueRow>& read) {
        std::move(read.begin(), read.end(), std::back_inserter(rows));
    });
    return rows;
}

void Catalogue::findInBatches(const CatalogueQuery& query,
                              const std::function<void(std::vector<CatalogueRow>& rows)>& each) {
    const std::vector<int64_t> ids = findIds(query);
    for (size_t first = 0; first < ids.size(); first += RowsPerRead) {
        const size_t count = std::min(RowsPerRead, ids.size() - first);
        std::vector<CatalogueRow> read = rowsWithIds(std::span(ids).subspan(first, count));
        each(read);
    }
}

std::vector<int64_t> Catalogue::findIds(const CatalogueQuery& query) {
    return findMatches(query).all();
}

FoundIds Catalogue::findMatches(const CatalogueQuery& query) {
    if (query.onePerContent) {
        CatalogueQuery every = query;
        every.onePerContent = false;
        every.limit.reset();
        std::vector<int64_t> ids = keepOnePerContent(findIds(every));
        if (query.limit && *query.limit >= 0 && ids.size() > uint64_t(*query.limit)) {
            ids.resize(static_cast<size_t>(*query.limit));
        }
        return FoundIds(std::move(ids));
    }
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
            std::optional<FoundIds> ids = relevance_->rank(fts, allowed ? &*allowed : nullptr);
            if (ids) {
                // As SQL's LIMIT: a negative one is no limit.
                if (query.limit && *query.limit >= 0) {
                    ids->truncate(static_cast<size_t>(*query.limit));
                }
                return *std::move(ids);
            }
        }
        return FoundIds(selectIds(db_, idSelectSql(query, fts, true, false), query, fts, true));
    }
    const bool walkNameIndex =
        sort == CatalogueSort::Name && query.limit &&
        (fts.empty() || textMatchesMoreThan(fts, BroadMatchPerRow * *query.limit));
    return FoundIds(selectIds(db_, idSelectSql(query, fts, true, walkNameIndex), query, fts, true));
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
    // Each row is put at its id's place; the places of ids no longer catalogued are dropped.
    std::vector<std::optional<CatalogueRow>> placed(ids.size());
    while (select.step()) {
        CatalogueRow row = readRow(select);
        placed[places.at(row.id)] = std::move(row);
    }
    std::vector<CatalogueRow> rows;
    rows.reserve(ids.size());
    for (std::optional<CatalogueRow>& row : placed) {
        if (row) {
            rows.push_back(*std::move(row));
        }
    }
    return rows;
}

std::vector<int64_t> Catalogue::keepOnePerContent(std::vector<int64_t> ids) {
    // Only the maps whose content has copies can be left out: those are read, no others.
    std::unordered_map<int64_t, std::string> shared;
    Statement select(db_, "SELECT m.id, m.hash FROM contents k JOIN maps m ON m.hash = k.hash "
                          "WHERE k.copies > 1 AND m.opened = 1");
    while (select.step()) {
        shared.emplace(select.integer(0), select.text(1));
    }
    std::set<std::string> seen;
    std::erase_if(ids, [&](int64_t id) {
        const auto found = shared.find(id);
        return found != shared.end() && !seen.insert(found->second).second;
    });
    return ids;
}

bool Catalogue::textMatchesMoreThan(const std::string& fts, int64_t count) {
    Statement select(db_, "SELECT count(*) FROM (SELECT rowid FROM maps_text WHERE maps_text "
                          "MATCH :fts LIMIT :count)");
    select.bindText(":fts", fts).bind(":count", count + 1);
    return select.step() && select.integer(0) > count;
}

} // namespace tolvane
