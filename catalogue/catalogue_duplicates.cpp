// Duplicates: files with one content, and versions of one map, each group handed over as soon
// as it is whole so that a catalogue of any size is gone through with a group in memory.
#include "catalogue/catalogue.h"
#include "catalogue/catalogue_sql.h"

#include <algorithm>
#include <iterator>
#include <span>
#include <utility>

namespace tolvane {
namespace {

// Rows read at once for a group of versions.
constexpr size_t RowsPerRead = 500;

} // namespace

std::vector<DuplicateGroup> Catalogue::sameContent() {
    std::vector<DuplicateGroup> groups;
    eachSameContent([&groups](DuplicateGroup& group) { groups.push_back(std::move(group)); });
    return groups;
}

std::vector<DuplicateGroup> Catalogue::versionsOfOneMap() {
    std::vector<DuplicateGroup> groups;
    eachVersionsOfOneMap([&groups](DuplicateGroup& group) { groups.push_back(std::move(group)); });
    return groups;
}

void Catalogue::eachSameContent(const std::function<void(DuplicateGroup& group)>& each) {
    // A map that could not be read has no content identity, and a file that is no map is no
    // copy of anything: neither is anybody's duplicate. The rows come in the order of the hash
    // index, each content's sorted by path.
    Statement select(db_, rowSelect() + " WHERE m.opened = 1 AND m.hash IN (SELECT hash FROM "
                                        "contents WHERE copies > 1) ORDER BY m.hash, m.path");
    DuplicateGroup group;
    while (select.step()) {
        CatalogueRow row = readRow(select);
        if (!group.maps.empty() && group.key != row.hash) {
            each(group);
            group = {};
        }
        if (group.maps.empty()) {
            group.key = row.hash;
        }
        group.maps.push_back(std::move(row));
    }
    if (!group.maps.empty()) {
        each(group);
    }
}

void Catalogue::eachVersionsOfOneMap(const std::function<void(DuplicateGroup& group)>& each) {
    // The maps' names with their versions set aside are sorted by SQL, which spills what does
    // not fit its cache to a temporary file; only a run of one name is held here, and its rows
    // are read once it proves to hold more than one content. A map that could not be read has
    // no content to compare.
    Statement select(db_, "SELECT tolvane_version_key(name) AS key, id, hash FROM maps "
                          "WHERE hash <> '' ORDER BY key, path");
    std::string key;
    std::vector<int64_t> ids;
    std::vector<std::string> hashes;
    const auto group = [&] {
        // More than one content: two of them differ where they meet.
        if (std::adjacent_find(hashes.begin(), hashes.end(), std::not_equal_to<>()) !=
            hashes.end()) {
            DuplicateGroup found{key, {}};
            found.maps.reserve(ids.size());
            for (size_t first = 0; first < ids.size(); first += RowsPerRead) {
                const size_t count = std::min(RowsPerRead, ids.size() - first);
                std::vector<CatalogueRow> rows = rowsWithIds(std::span(ids).subspan(first, count));
                std::move(rows.begin(), rows.end(), std::back_inserter(found.maps));
            }
            each(found);
        }
        ids.clear();
        hashes.clear();
    };
    while (select.step()) {
        // A name that is nothing but its version has nothing to group by.
        const std::string_view name = select.blob(0);
        if (name.empty()) {
            continue;
        }
        if (!ids.empty() && name != key) {
            group();
        }
        if (ids.empty()) {
            key = name;
        }
        ids.push_back(select.integer(1));
        hashes.push_back(select.text(2));
    }
    if (!ids.empty()) {
        group();
    }
}

} // namespace tolvane
