#include "shell/pane_refresh.h"

#include "presentation/display_name.h"
#include "presentation/folder_listing.h"
#include "shell/folder_pane.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

namespace tolvane {
namespace {

using EntryKey = std::pair<std::string, bool>; // name, and whether it is a folder

EntryKey keyOf(const FolderEntry& entry) {
    return {entry.name, entry.isFolder};
}

// Which of `positions` (-1 for none) to keep: a longest run of them that increases, so that the
// entries kept are in the new listing's order and as few as can be move.
std::vector<bool> longestIncreasing(const std::vector<int>& positions) {
    std::vector<int> tails; // tails[k]: index of the smallest end of a run of length k+1
    std::vector<int> before(positions.size(), -1); // the previous index in the best run
    for (int i = 0; i < static_cast<int>(positions.size()); ++i) {
        if (positions[i] < 0) {
            continue;
        }
        const auto at =
            std::lower_bound(tails.begin(), tails.end(), positions[i],
                             [&](int tail, int value) { return positions[tail] < value; });
        if (at != tails.begin()) {
            before[i] = *(at - 1);
        }
        if (at == tails.end()) {
            tails.push_back(i);
        } else {
            *at = i;
        }
    }
    std::vector<bool> kept(positions.size(), false);
    for (int i = tails.empty() ? -1 : tails.back(); i >= 0; i = before[i]) {
        kept[i] = true;
    }
    return kept;
}

// Which entry to select when the selected one (at index `selected` of the old entries, with
// key `selectedKey`) left its place: the same entry where it now stands when it only moved in
// the order, else the first old entry after it that stayed, else the last entry (none in an
// empty pane).
int entryTakingThePlace(const std::map<EntryKey, int>& positionOf,
                        const std::vector<int>& positions, const std::vector<bool>& kept,
                        const std::optional<EntryKey>& selectedKey, int selected) {
    if (const auto moved = selectedKey ? positionOf.find(*selectedKey) : positionOf.end();
        moved != positionOf.end()) {
        return moved->second;
    }
    for (size_t i = static_cast<size_t>(selected) + 1; i < kept.size(); ++i) {
        if (kept[i]) {
            return positions[i];
        }
    }
    return static_cast<int>(positionOf.size()) - 1;
}

} // namespace

FolderWatchOptions paneWatchOptions() {
    FolderWatchOptions options;
    options.quiet = std::chrono::milliseconds(300);
    options.longest = std::chrono::seconds(2);
    options.pollPeriod = std::chrono::seconds(5);
    return options;
}

void relistPane(Shell shell, FolderPane& pane) {
    const PaneNumber current = shell.state.current;
    if (!paneFolderIsThere(pane)) {
        enterFolder(shell, pane, pane.folder);
        shell.state.current = current;
        return;
    }
    const std::vector<FolderEntry> listed = folderListing(pane.folder, pane.keepsFiles);
    std::map<EntryKey, int> positionOf;
    for (size_t i = 0; i < listed.size(); ++i) {
        positionOf.emplace(keyOf(listed[i]), static_cast<int>(i));
    }
    std::vector<int> positions;
    for (const FolderEntry& entry : pane.entries) {
        const auto found = positionOf.find(keyOf(entry));
        positions.push_back(found == positionOf.end() ? -1 : found->second);
    }
    const std::vector<bool> kept = longestIncreasing(positions);

    const int selected = shell.window.listSelectedItem(pane.listView);
    const FolderEntry* selectedEntry = entryAt(pane, selected);
    const std::optional<EntryKey> selectedKey =
        selectedEntry != nullptr ? std::optional(keyOf(*selectedEntry)) : std::nullopt;
    bool selectionGone = false;
    bool changed = false;
    for (int i = static_cast<int>(pane.entries.size()) - 1; i >= 0; --i) {
        if (!kept[static_cast<size_t>(i)]) {
            selectionGone = selectionGone || i == selected;
            changed = true;
            pane.entries.erase(pane.entries.begin() + i);
            shell.window.listDeleteItem(pane.listView, i);
        }
    }
    for (size_t i = 0; i < listed.size(); ++i) {
        if (i < pane.entries.size() && keyOf(pane.entries[i]) == keyOf(listed[i])) {
            continue;
        }
        changed = true;
        pane.entries.insert(pane.entries.begin() + static_cast<std::ptrdiff_t>(i), listed[i]);
        shell.window.listInsertItem(pane.listView, static_cast<int>(i), displayName(listed[i].name),
                                    isFolder(listed[i]) ? ImageFolder : ImageFile);
    }
    if (!selectionGone && changed && selectedKey) {
        // Entries put in above it may have pushed it out of view: scrolled only as far as it
        // takes to show it again.
        shell.window.listEnsureVisible(pane.listView, positionOf.at(*selectedKey));
    }
    if (selectionGone) {
        revealEntry(shell.window, pane.listView,
                    entryTakingThePlace(positionOf, positions, kept, selectedKey, selected));
    }
}

} // namespace tolvane
