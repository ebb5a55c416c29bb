#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tolvane {

// One match of a find ranked by relevance, with what orders it: the lower score first, then the
// lower place in the name order. No two maps share a place, so no two matches tie.
struct RankedMatch {
    double score;       // bm25 negated: the best match has the lowest
    uint32_t namePlace; // the map's place in the name order (name, then path)
    int64_t id;
};

// The ids of a find's maps in its order. Ids that came in order (from SQL) are kept as they are;
// matches ranked by relevance are put in order only as far as they are read, a stretch at a
// time, so that the first page of a find that matches most of a large catalogue costs a pass
// over its matches instead of a sort of them all. Whatever is read, the order is the one a full
// sort of the matches gives.
class FoundIds {
  public:
    FoundIds() = default;
    explicit FoundIds(std::vector<int64_t> ordered) : ordered_(std::move(ordered)) {}
    explicit FoundIds(std::vector<RankedMatch> ranked) : ranked_(std::move(ranked)) {}

    size_t size() const { return ranked_.empty() ? ordered_.size() : ranked_.size(); }
    bool empty() const { return size() == 0; }

    // The ids at places first to first + count (fewer past the end), in order. The span is
    // valid until the next call that is not const.
    std::span<const int64_t> slice(size_t first, size_t count);
    // Every id, in order.
    std::vector<int64_t> all() &&;
    // The place of id, without ordering further; nothing when it is not among them.
    std::optional<size_t> placeOf(int64_t id) const;
    // Takes the id at place out; the others keep their order.
    void erase(size_t place);
    // Keeps the first count ids.
    void truncate(size_t count);

  private:
    // Orders at least the first count places (all of them when fewer).
    void orderUpTo(size_t count);

    std::vector<int64_t> ordered_;    // the first ordered_.size() ids, in order
    std::vector<RankedMatch> ranked_; // every ranked match, when ranked: the first
                                      // ordered_.size() in order (those of ordered_), the rest
                                      // in no order, each after every one of those
};

} // namespace tolvane
