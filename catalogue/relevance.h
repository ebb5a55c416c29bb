#pragma once

#include "catalogue/found_ids.h"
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
// finds (read again once the database has changed, by this connection or another), and leaves
// the numbers to be sorted as far as they are read (FoundIds).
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
    std::optional<FoundIds> rank(const std::string& fts, const std::vector<int64_t>* allowed);

    // What one ranking reads of the index; public for the functions that fill it. The words
    // are read one after the other, the rarest first as far as their length tells: the first
    // gives the candidates, each other one keeps those it matches too, and only their
    // matches' places are read; every word's matches are counted, as the score needs.
    struct Reading {
        int64_t rowCount = 0;
        int64_t tokenCount = 0;
        std::vector<size_t> readOrder;                 // the words' numbers, in the order read
        const std::vector<int64_t>* allowed = nullptr; // maps a match may be (ascending), or null
        size_t wordCount = 0;                          // words of the query
        std::vector<int64_t> candidates;  // maps every word read so far matches, ascending
        std::vector<double> frequencies;  // wordCount a candidate: its matches of each word,
                                          // each counted with its column's weight
        std::vector<int64_t> matchCounts; // maps each word matches, by word
        bool unordered = false;           // a word's matches came out of id order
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
    Reading scratch_;            // what rank reads, its room kept between finds
    Reading* reading_ = nullptr; // scratch_ while rank reads
    std::vector<MapOrder> order_;
    int64_t orderTokens_ = 0; // the sizes' sum, which the index keeps too
    std::optional<Database::ContentVersion> orderVersion_;
    bool orderUsable_ = false;
};

} // namespace tolvane
