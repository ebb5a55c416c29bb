/*
 * Ranks the maps that match a full-text query by computing bm25 scores here instead of in SQL.
 * rank() has refresh() bring the kept row sizes and name places up to date, points reading_ at a
 * local Reading, and runs one query whose SQL function, readMatch, fills that Reading through
 * collectHit. The words' hits, the kept order and the allowed ids all ascend by id, so one forward
 * walk joins them. When the kept sizes disagree with the index, rank() gives nothing rather than a
 * doubtful order.
 */
#include "catalogue/relevance.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <new>
#include <sqlite3.h>
#include <string_view>

namespace tolvane {
namespace {

// bm25's constants, as the full-text extension's own ranking function has them.
constexpr double K1 = 1.2;
// Sets how far a row's length counts. A row of average length adds K1 * (0.25 + 0.75) = K1 to the
// divisor of its score, a longer one adds more and so scores less.
constexpr double B = 0.75;

// Collects one row of a word's matches (xQueryPhrase calls it once per row).
int collectHit(const Fts5ExtensionApi* api, Fts5Context* fts, void* data) {
    // data must be the address of one word's vector in Reading::phrases, as readMatch passes it.
    auto& hits = *static_cast<std::vector<RelevanceRanking::Hit>*>(data);
    int count = 0;
    int rc = api->xInstCount(fts, &count);
    double frequency = 0;
    for (int i = 0; rc == SQLITE_OK && i < count; ++i) {
        int phrase = 0;
        int column = 0;
        int offset = 0;
        rc = api->xInst(fts, i, &phrase, &column, &offset);
        // A word found twice in the name and once in the description gives 10 + 10 + 1.5 = 21.5. A
        // column beyond the weights counts 1.
        frequency += column >= 0 && static_cast<size_t>(column) < RelevanceWeights.size()
                         ? RelevanceWeights[static_cast<size_t>(column)]
                         : 1.0;
    }
    if (rc != SQLITE_OK) {
        return rc;
    }
    // No exception may cross SQLite's C frames, so a failed allocation travels on as a result
    // code, which xQueryPhrase hands back to readMatch.
    try {
        hits.push_back({api->xRowid(fts), frequency});
    } catch (const std::bad_alloc&) {
        return SQLITE_NOMEM;
    }
    return SQLITE_OK;
}

// tolvane_relevance(maps_text): on the first row of a match, reads the whole match into the
// ranking's Reading, word by word; gives NULL.
void readMatch(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_context* context, int,
               sqlite3_value**) {
    auto* ranking = static_cast<RelevanceRanking*>(api->xUserData(fts));
    RelevanceRanking::Reading* reading = ranking->reading();
    sqlite3_result_null(context);
    // reading is null whenever rank() is not running, so the function does nothing in other
    // statements.
    if (reading == nullptr || reading->done) {
        return;
    }
    // Set before the work, so it says that a row matched, not that the reading succeeded. A
    // failure reaches rank() as the exception that run() throws.
    reading->done = true;
    sqlite3_int64 rows = 0;
    sqlite3_int64 tokens = 0;
    int rc = api->xRowCount(fts, &rows);
    if (rc == SQLITE_OK) {
        // Column -1 asks for the tokens of all columns together.
        rc = api->xColumnTotalSize(fts, -1, &tokens);
    }
    reading->rowCount = rows;
    reading->tokenCount = tokens;
    try {
        reading->phrases.resize(static_cast<size_t>(std::max(0, api->xPhraseCount(fts))));
    } catch (const std::bad_alloc&) {
        rc = SQLITE_NOMEM;
    }
    // phrases keeps its size from here on, so the address given to each query stays valid while
    // collectHit appends to it.
    for (size_t i = 0; rc == SQLITE_OK && i < reading->phrases.size(); ++i) {
        rc = api->xQueryPhrase(fts, static_cast<int>(i), &reading->phrases[i], &collectHit);
    }
    if (rc != SQLITE_OK) {
        sqlite3_result_error_code(context, rc);
    }
}

// The sum of the varints of a row size record (one per column, as SQLite writes its varints:
// seven bits a byte, the highest first); nothing when the record holds another count of them.
std::optional<int64_t> rowTokens(std::string_view record) {
    int64_t total = 0;
    size_t columns = 0;
    size_t i = 0;
    while (i < record.size()) {
        uint64_t value = 0;
        size_t length = 0;
        for (;;) {
            if (i >= record.size() || length == 9) {
                return std::nullopt;
            }
            const auto byte = static_cast<uint8_t>(record[i++]);
            ++length;
            // The ninth byte has no continuation bit and gives all its eight bits: 8 * 7 + 8 = 64.
            if (length == 9) {
                value = (value << 8) | byte;
                break;
            }
            // The bytes 0x81 0x05 give (1 << 7) | 5 = 133; the clear high bit of the second ends
            // the number.
            value = (value << 7) | (byte & 0x7f);
            if ((byte & 0x80) == 0) {
                break;
            }
        }
        total += static_cast<int64_t>(value);
        ++columns;
    }
    // An empty record, which is also what Statement::blob() gives for NULL, has no columns and is
    // refused here.
    if (columns != RelevanceWeights.size()) {
        return std::nullopt;
    }
    return total;
}

} // namespace

// Builds the text once, on first use. to_chars writes the shortest digits that read back as the
// same double, whatever the locale, so the SQL order and rank() use equal weights:
// "bm25(maps_text, 10, 4, 1.5, ...".
const std::string& relevanceSql() {
    static const std::string sql = [] {
        std::string text = "bm25(maps_text";
        for (const double weight : RelevanceWeights) {
            char digits[32];
            const auto end = std::to_chars(digits, digits + sizeof digits, weight).ptr;
            text.append(", ").append(digits, end);
        }
        return text + ")";
    }();
    return sql;
}

// The connection keeps the plain address of this object as the function's user data, so the object
// must stay in place and alive for as long as the function can be called.
RelevanceRanking::RelevanceRanking(Database& db) : db_(db) {
    fts5_api* api = db_.fullTextApi();
    if (api->xCreateFunction(api, "tolvane_relevance", this, &readMatch, nullptr) != SQLITE_OK) {
        throw CatalogueError("cannot add the catalogue's relevance function");
    }
}

bool RelevanceRanking::refresh() {
    const Database::ContentVersion version = db_.contentVersion();
    // An unusable state is remembered too: it is not read again until the version changes.
    if (orderVersion_ == version) {
        return orderUsable_;
    }
    // Forgotten before anything is read, so that a query that throws halfway leaves no version
    // behind and the next call starts over.
    orderVersion_.reset();
    orderUsable_ = false;
    order_.clear();
    orderTokens_ = 0;
    std::vector<std::pair<int64_t, uint32_t>> places;
    {
        Statement names(db_, "SELECT id FROM maps INDEXED BY maps_name "
                             "ORDER BY name COLLATE NOCASE, path");
        while (names.step()) {
            // The place is the number of rows read before this one. Ids 7, 3, 5 in name order
            // become (7,0), (3,1), (5,2), and the sort below gives (3,1), (5,2), (7,0).
            places.emplace_back(names.integer(0), static_cast<uint32_t>(places.size()));
        }
    }
    std::sort(places.begin(), places.end());
    order_.reserve(places.size());
    bool usable = true;
    {
        Statement sizes(db_, "SELECT id, sz FROM maps_text_docsize ORDER BY id");
        auto place = places.begin();
        while (sizes.step()) {
            const int64_t id = sizes.integer(0);
            const std::optional<int64_t> tokens = rowTokens(sizes.blob(1));
            if (!tokens) {
                usable = false;
                break;
            }
            // Added before the map is looked for, since the index's own total, compared in rank(),
            // counts sizes without a map as well.
            orderTokens_ += *tokens;
            // Both sides ascend by id, so place never has to go back.
            while (place != places.end() && place->first < id) {
                ++place;
            }
            // A size without its map is left out: a match of it has no row to show.
            if (place != places.end() && place->first == id) {
                order_.push_back({id, static_cast<int32_t>(*tokens), place->second});
            }
        }
    }
    orderVersion_ = version;
    orderUsable_ = usable;
    return usable;
}

// An empty list means that nothing matches; no list at all means that the order could not be
// worked out here.
std::optional<std::vector<int64_t>> RelevanceRanking::rank(const std::string& fts,
                                                           const std::vector<int64_t>* allowed) {
    if (!refresh()) {
        return std::nullopt;
    }
    Reading reading;
    // The SQL function finds the local Reading through this member. Done clears it on every way
    // out, a throw included, so it never outlives the Reading.
    reading_ = &reading;
    struct Done {
        Reading*& reading;
        ~Done() { reading = nullptr; }
    } done{reading_};
    // One row is enough to have the function called, and that call reads the hits of every word in
    // the whole index. With no match it is never called and done stays false.
    Statement(db_, "SELECT tolvane_relevance(maps_text) FROM maps_text WHERE maps_text MATCH :fts "
                   "LIMIT 1")
        .bindText(":fts", fts)
        .run();
    if (!reading.done || reading.phrases.empty()) {
        return std::vector<int64_t>{};
    }
    // The row sizes kept must be the index's own: its total says so.
    if (reading.tokenCount != orderTokens_ || reading.rowCount <= 0) {
        return std::nullopt;
    }
    const auto byId = [](const Hit& a, const Hit& b) { return a.id < b.id; };
    std::vector<double> weights; // each word's inverse document frequency
    for (std::vector<Hit>& hits : reading.phrases) {
        // The walk below needs ascending ids; the test costs one pass when they already are.
        if (!std::is_sorted(hits.begin(), hits.end(), byId)) {
            std::sort(hits.begin(), hits.end(), byId);
        }
        // As bm25 has it, a word found in most rows still counts a little.
        const double idf = std::log((double(reading.rowCount - int64_t(hits.size())) + 0.5) /
                                    (double(hits.size()) + 0.5));
        // Of 100 rows, a word in 10 weighs log(90.5 / 10.5), about 2.15; one in 60 gives log(40.5
        // / 60.5), below zero, and is raised to 1e-6.
        weights.push_back(idf <= 0.0 ? 1e-6 : idf);
    }
    const double avgdl = double(reading.tokenCount) / double(reading.rowCount);

    struct Scored {
        double score;
        uint32_t namePlace;
        int64_t id;
    };
    std::vector<Scored> scored;
    scored.reserve(reading.phrases.front().size());
    // One cursor for each word. They only move forward, because the first word's hits, which lead
    // the loop, ascend.
    std::vector<size_t> next(reading.phrases.size(), 0);
    std::vector<double> frequencies(reading.phrases.size());
    auto order = order_.begin();
    size_t nextAllowed = 0;
    for (const Hit& hit : reading.phrases.front()) {
        // A map matches when every word does.
        bool everyWord = true;
        frequencies[0] = hit.frequency;
        for (size_t p = 1; p < reading.phrases.size() && everyWord; ++p) {
            const std::vector<Hit>& hits = reading.phrases[p];
            while (next[p] < hits.size() && hits[next[p]].id < hit.id) {
                ++next[p];
            }
            everyWord = next[p] < hits.size() && hits[next[p]].id == hit.id;
            frequencies[p] = everyWord ? hits[next[p]].frequency : 0;
        }
        if (!everyWord) {
            continue;
        }
        if (allowed != nullptr) {
            while (nextAllowed < allowed->size() && (*allowed)[nextAllowed] < hit.id) {
                ++nextAllowed;
            }
            if (nextAllowed == allowed->size() || (*allowed)[nextAllowed] != hit.id) {
                continue;
            }
        }
        while (order != order_.end() && order->id < hit.id) {
            ++order;
        }
        // One match without a kept entry gives up the whole ranking, since its score cannot be
        // computed and dropping it would lose a result.
        if (order == order_.end() || order->id != hit.id) {
            return std::nullopt;
        }
        // bm25, term by term in the order and the arithmetic of the extension's own.
        const double D = order->tokens;
        double score = 0;
        for (size_t p = 0; p < frequencies.size(); ++p) {
            const double f = frequencies[p];
            // With f = 10 and a row of average length the factor is 22 / (10 + 1.2), about 1.96;
            // at twice that length it is 22 / (10 + 2.1), about 1.82. Regrouping these operations
            // could change the last bit and so the order of near ties.
            score += weights[p] * ((f * (K1 + 1.0)) / (f + K1 * (1 - B + B * D / avgdl)));
        }
        // Negated as bm25() does, so that the best score sorts first.
        scored.push_back({-1.0 * score, order->namePlace, hit.id});
    }
    // Each map has its own name place, so no two entries are equal and the result does not depend
    // on the sort being stable.
    std::sort(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) {
        return a.score != b.score ? a.score < b.score : a.namePlace < b.namePlace;
    });
    std::vector<int64_t> ids;
    ids.reserve(scored.size());
    for (const Scored& entry : scored) {
        ids.push_back(entry.id);
    }
    return ids;
}

} // namespace tolvane
