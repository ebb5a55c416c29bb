#include "catalogue/found_ids.h"

#include <algorithm>

namespace tolvane {
namespace {

// Places ordered at least by the first read of ranked matches: a few pages of the window, so
// that scrolling on orders again only once they are passed.
constexpr size_t FirstStretch = 1024;

bool before(const RankedMatch& a, const RankedMatch& b) {
    return a.score != b.score ? a.score < b.score : a.namePlace < b.namePlace;
}

using Matches = std::vector<RankedMatch>::iterator;

// Puts the smallest of [from, end) before middle, in no order. A few of many are picked in one
// pass through a heap of those kept so far, the last of which bounds the rest; more are left to
// nth_element.
void selectSmallest(Matches from, Matches middle, Matches end) {
    const auto count = static_cast<size_t>(middle - from);
    if (count > static_cast<size_t>(end - from) / 16) {
        std::nth_element(from, middle, end, before);
        return;
    }
    std::vector<RankedMatch> kept(from, middle); // a heap whose front is the last kept
    std::make_heap(kept.begin(), kept.end(), before);
    for (auto match = middle; match != end; ++match) {
        if (before(*match, kept.front())) {
            std::pop_heap(kept.begin(), kept.end(), before);
            kept.back() = *match;
            std::push_heap(kept.begin(), kept.end(), before);
        }
    }
    // No two matches tie: exactly count are not after the last kept.
    const RankedMatch last = kept.front();
    std::partition(from, end, [&last](const RankedMatch& match) { return !before(last, match); });
}

} // namespace

void FoundIds::orderUpTo(size_t count) {
    const size_t done = ordered_.size();
    if (ranked_.empty() || count <= done) {
        return;
    }
    // Each stretch at least doubles what is ordered, so that reading every match in turn costs
    // a few passes over them, not one a page.
    const size_t target = std::min(ranked_.size(), std::max({count, 2 * done, FirstStretch}));
    const auto from = ranked_.begin() + static_cast<std::ptrdiff_t>(done);
    const auto to = ranked_.begin() + static_cast<std::ptrdiff_t>(target);
    if (to != ranked_.end()) {
        selectSmallest(from, to, ranked_.end());
    }
    std::sort(from, to, before);
    ordered_.reserve(target);
    for (auto match = from; match != to; ++match) {
        ordered_.push_back(match->id);
    }
}

std::span<const int64_t> FoundIds::slice(size_t first, size_t count) {
    if (first >= size()) {
        return {};
    }
    const size_t end = first + std::min(count, size() - first);
    orderUpTo(end);
    return std::span<const int64_t>(ordered_).subspan(first, end - first);
}

std::vector<int64_t> FoundIds::all() && {
    orderUpTo(size());
    ranked_.clear();
    ranked_.shrink_to_fit();
    return std::move(ordered_);
}

std::optional<size_t> FoundIds::placeOf(int64_t id) const {
    const auto ordered = std::find(ordered_.begin(), ordered_.end(), id);
    if (ordered != ordered_.end()) {
        return static_cast<size_t>(ordered - ordered_.begin());
    }
    const auto rest = ranked_.begin() + static_cast<std::ptrdiff_t>(ordered_.size());
    const auto match =
        std::find_if(rest, ranked_.end(), [id](const RankedMatch& each) { return each.id == id; });
    if (match == ranked_.end()) {
        return std::nullopt;
    }
    // Its place is after every ordered one and every other that comes before it.
    const auto earlier = std::count_if(
        rest, ranked_.end(), [&](const RankedMatch& each) { return before(each, *match); });
    return ordered_.size() + static_cast<size_t>(earlier);
}

void FoundIds::erase(size_t place) {
    if (place >= size()) {
        return;
    }
    orderUpTo(place + 1);
    ordered_.erase(ordered_.begin() + static_cast<std::ptrdiff_t>(place));
    if (!ranked_.empty()) {
        ranked_.erase(ranked_.begin() + static_cast<std::ptrdiff_t>(place));
    }
}

void FoundIds::truncate(size_t count) {
    if (count >= size()) {
        return;
    }
    if (count > ordered_.size()) {
        // The first count are the smallest count, whose order is left for when they are read.
        selectSmallest(ranked_.begin() + static_cast<std::ptrdiff_t>(ordered_.size()),
                       ranked_.begin() + static_cast<std::ptrdiff_t>(count), ranked_.end());
    } else {
        ordered_.resize(count);
    }
    if (!ranked_.empty()) {
        ranked_.resize(count);
    }
}

} // namespace tolvane
