#pragma once

#include "catalogue/sqlite.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tolvane {

// The weight of a match in each column of the full-text index maps_text, in its order (name,
// author, description, players, loadingText, loadingTitle, loadingSubtitle, comment, fileName):
// the name counts most, then the file name, the author, the loading texts, the description and
// the comment.
inline constexpr std::array<double, 9> RelevanceWeights = {10.0, 4.0, 1.5, 1.0, 2.0,
                                                           2.0,  2.0, 1.0, 6.0};

// The relevance of a match as SQL, best (lowest) first: bm25 over maps_text with those weights.
const std::string& relevanceSql();

// Ranks the maps that match a full-text query as
//     ORDER BY relevanceSql(), name COLLATE NOCASE, path
// does, with the same scores to the last bit, in a time that suits a match of most of a large
// catalogue. The SQL order computes the score of each match through the full-text index's row
// sizes, one lookup a row, then sorts every match with its name and path; this reads the
// matches of each word once, takes the row sizes and the name order from a copy kept between
// finds (read again once the database has changed, by this connection or another), and sorts
// numbers.
class RelevanceRanking {
  public:
    explicit RelevanceRanking(Database& db);
    RelevanceRanking(const RelevanceRanking&) = delete;
    RelevanceRanking& operator=(const RelevanceRanking&) = delete;

    // The ids of the maps that match fts (a query ftsQueryOf made, not empty), best first; only
    // those in allowed (ascending ids) when it is given. Call inside a read transaction and
    // outside any write, so that every statement reads one state of the database. Nothing when
    // the catalogue's state cannot be ranked here (a match without its row size): the caller then
    // orders in SQL.
    std::optional<std::vector<int64_t>> rank(const std::string& fts,
                                             const std::vector<int64_t>* allowed);

    // What one ranking reads of the index; public for the function that fills it.
    struct Hit {
        int64_t id;
        double frequency; // matches in the row, each counted with its column's weight
    };
    struct Reading {
        int64_t rowCount = 0;
        int64_t tokenCount = 0;
        std::vector<std::vector<Hit>> phrases; // each word's hits, in id order
        bool done = false;
    };
    Reading* reading() { return reading_; }

  private:
    // Per map, in id order: its row size in the index and its place in the name order.
    struct MapOrder {
        int64_t id;
        int32_t tokens;
        uint32_t namePlace;
    };
    // Reads the row sizes and the name order again when the database changed since.
    bool refresh();

    Database& db_;
    Reading* reading_ = nullptr;
    std::vector<MapOrder> order_;
    int64_t orderTokens_ = 0; // the sizes' sum, which the index keeps too
    std::optional<Database::ContentVersion> orderVersion_;
    bool orderUsable_ = false;
};

} // namespace tolvane
