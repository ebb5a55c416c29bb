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

// The matches of one word of a row, each counted with its column's weight; the word is the
// only phrase of the context xQueryPhrase gives.
int wordFrequency(const Fts5ExtensionApi* api, Fts5Context* fts, double& frequency) {
    frequency = 0;
    Fts5PhraseIter match;
    int column = 0;
    int offset = 0;
    const int rc = api->xPhraseFirst(fts, 0, &match, &column, &offset);
    for (; rc == SQLITE_OK && column >= 0; api->xPhraseNext(fts, &match, &column, &offset)) {
        frequency += static_cast<size_t>(column) < RelevanceWeights.size()
                         ? RelevanceWeights[static_cast<size_t>(column)]
                         : 1.0;
    }
    return rc;
}

// One word's pass over its matches (xQueryPhrase calls collect once per row, in id order).
struct WordPass {
    RelevanceRanking::Reading& reading;
    size_t word;
    bool first;       // the first word read: its matches make the candidates
    size_t next = 0;  // first, the next allowed map; after, the next candidate to meet
    size_t kept = 0;  // candidates kept so far, after the first
    int64_t last = 0; // the id of the row before, to check the order
};

int collect(const Fts5ExtensionApi* api, Fts5Context* fts, void* data) {
    auto& pass = *static_cast<WordPass*>(data);
    RelevanceRanking::Reading& reading = pass.reading;
    const int64_t id = api->xRowid(fts);
    if (reading.matchCounts[pass.word]++ > 0 && id <= pass.last) {
        reading.unordered = true;
        return SQLITE_DONE;
    }
    pass.last = id;
    const size_t width = reading.wordCount;
    if (pass.first) {
        if (reading.allowed != nullptr) {
            const std::vector<int64_t>& allowed = *reading.allowed;
            while (pass.next < allowed.size() && allowed[pass.next] < id) {
                ++pass.next;
            }
            if (pass.next == allowed.size() || allowed[pass.next] != id) {
                return SQLITE_OK;
            }
        }
        double frequency = 0;
        if (const int rc = wordFrequency(api, fts, frequency); rc != SQLITE_OK) {
            return rc;
        }
        try {
            reading.candidates.push_back(id);
            reading.frequencies.resize(reading.frequencies.size() + width, 0.0);
        } catch (const std::bad_alloc&) {
            return SQLITE_NOMEM;
        }
        reading.frequencies[reading.frequencies.size() - width + pass.word] = frequency;
        return SQLITE_OK;
    }
    // A candidate this word does not match is dropped; one it matches moves up to the kept.
    std::vector<int64_t>& candidates = reading.candidates;
    while (pass.next < candidates.size() && candidates[pass.next] < id) {
        ++pass.next;
    }
    if (pass.next == candidates.size() || candidates[pass.next] != id) {
        return SQLITE_OK;
    }
    double frequency = 0;
    if (const int rc = wordFrequency(api, fts, frequency); rc != SQLITE_OK) {
        return rc;
    }
    const auto from = reading.frequencies.begin() + static_cast<std::ptrdiff_t>(pass.next * width);
    std::copy(from, from + static_cast<std::ptrdiff_t>(width),
              reading.frequencies.begin() + static_cast<std::ptrdiff_t>(pass.kept * width));
    reading.frequencies[pass.kept * width + pass.word] = frequency;
    candidates[pass.kept++] = candidates[pass.next++];
    return SQLITE_OK;
}

// tolvane_relevance(maps_text): on the first row of a match, reads the whole match into the
// ranking's Reading, word by word; gives NULL.
void readMatch(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_context* context, int,
               sqlite3_value**) {
    auto* ranking = static_cast<RelevanceRanking*>(api->xUserData(fts));
    RelevanceRanking::Reading* reading = ranking->reading();
    sqlite3_result_null(context);
    if (reading == nullptr || reading->done) {
        return;
    }
    reading->done = true;
    sqlite3_int64 rows = 0;
    sqlite3_int64 tokens = 0;
    int rc = api->xRowCount(fts, &rows);
    if (rc == SQLITE_OK) {
        rc = api->xColumnTotalSize(fts, -1, &tokens);
    }
    reading->rowCount = rows;
    reading->tokenCount = tokens;
    // Words the query does not hold as its phrases cannot be ranked here.
    if (static_cast<size_t>(std::max(0, api->xPhraseCount(fts))) != reading->wordCount) {
        reading->unordered = true;
    }
    for (size_t i = 0; rc == SQLITE_OK && !reading->unordered && i < reading->readOrder.size();
         ++i) {
        WordPass pass{*reading, reading->readOrder[i], i == 0};
        rc = api->xQueryPhrase(fts, static_cast<int>(pass.word), &pass, &collect);
        if (rc == SQLITE_OK && !pass.first) {
            reading->candidates.resize(pass.kept);
            reading->frequencies.resize(pass.kept * reading->wordCount);
        }
        // With no candidate left nothing matches, whatever the other words count.
        if (reading->candidates.empty()) {
            break;
        }
    }
    if (rc != SQLITE_OK) {
        sqlite3_result_error_code(context, rc);
    }
}

// The words of a full-text query ftsQueryOf made ("word"* "word"* ...), in order.
std::vector<std::string_view> queryWords(std::string_view fts) {
    std::vector<std::string_view> words;
    for (size_t open = fts.find('"'); open != std::string_view::npos;) {
        const size_t close = fts.find('"', open + 1);
        if (close == std::string_view::npos) {
            break;
        }
        words.push_back(fts.substr(open + 1, close - open - 1));
        open = fts.find('"', close + 1);
    }
    return words;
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

std::optional<FoundIds> RelevanceRanking::rank(const std::string& fts,
                                               const std::vector<int64_t>* allowed) {
    if (!refresh()) {
        return std::nullopt;
    }
    // A longer prefix matches fewer maps, as a rule: it is read first.
    const std::vector<std::string_view> words = queryWords(fts);
    // The candidates' room is kept between finds: a broad one then costs no fresh memory.
    Reading& reading = scratch_;
    reading.candidates.clear();
    reading.frequencies.clear();
    reading.readOrder.clear();
    reading.unordered = false;
    reading.done = false;
    reading.rowCount = reading.tokenCount = 0;
    reading.allowed = allowed;
    reading.wordCount = words.size();
    reading.matchCounts.assign(words.size(), 0);
    for (size_t i = 0; i < words.size(); ++i) {
        reading.readOrder.push_back(i);
    }
    std::stable_sort(reading.readOrder.begin(), reading.readOrder.end(),
                     [&](size_t a, size_t b) { return words[a].size() > words[b].size(); });
    reading_ = &reading;
    struct Done {
        Reading*& reading;
        ~Done() { reading = nullptr; }
    } done{reading_};
    Statement(db_, "SELECT tolvane_relevance(maps_text) FROM maps_text WHERE maps_text MATCH :fts "
                   "LIMIT 1")
        .bindText(":fts", fts)
        .run();
    if (!reading.done || words.empty()) {
        return FoundIds();
    }
    // The row sizes kept must be the index's own: its total says so.
    if (reading.unordered || reading.tokenCount != orderTokens_ || reading.rowCount <= 0) {
        return std::nullopt;
    }
    std::vector<double> weights; // each word's inverse document frequency
    for (const int64_t matched : reading.matchCounts) {
        // As bm25 has it, a word found in most rows still counts a little.
        const double idf =
            std::log((double(reading.rowCount - matched) + 0.5) / (double(matched) + 0.5));
        weights.push_back(idf <= 0.0 ? 1e-6 : idf);
    }
    const double avgdl = double(reading.tokenCount) / double(reading.rowCount);

    std::vector<RankedMatch> scored;
    scored.reserve(reading.candidates.size());
    auto order = order_.begin();
    for (size_t c = 0; c < reading.candidates.size(); ++c) {
        const int64_t id = reading.candidates[c];
        const double* frequencies = &reading.frequencies[c * reading.wordCount];
        while (order != order_.end() && order->id < id) {
            ++order;
        }
        if (order == order_.end() || order->id != id) {
            return std::nullopt;
        }
        // bm25, term by term in the order and the arithmetic of the extension's own.
        const double D = order->tokens;
        double score = 0;
        for (size_t p = 0; p < reading.wordCount; ++p) {
            const double f = frequencies[p];
            score += weights[p] * ((f * (K1 + 1.0)) / (f + K1 * (1 - B + B * D / avgdl)));
        }
        scored.push_back({-1.0 * score, order->namePlace, id});
    }
    return FoundIds(std::move(scored));
}

} // namespace tolvane
