#include "shell/map_search.h"

#include "platform/filesystem.h"
#include "platform/i18n.h"
#include "shell/comments.h"

#include <algorithm>
#include <optional>

namespace tolvane {

SearchField lastSearchField = SearchField::Title;

namespace {

void reportNotFound(WindowSystem& window, WindowToken dialog) {
    window.messageBox(dialog, translate("Carte non trouvée !"), translate("Recherche"),
                      MessageBoxKind::OkWarning);
}

void walkBelow(const std::string& folder, ListingChoices choices, std::vector<FileIdentity>& walked,
               std::vector<FoundFile>& files) {
    const std::optional<FolderLocation> location = locateFolder(folder);
    if (!location || std::find(walked.begin(), walked.end(), location->identity) != walked.end()) {
        return;
    }
    walked.push_back(location->identity);
    const std::vector<FolderEntry> entries = folderListing(location->path, true, choices);
    for (const FolderEntry& entry : entries) {
        if (!isFolder(entry)) {
            files.push_back({location->path, entry.name});
        }
    }
    for (const FolderEntry& entry : entries) {
        if (isFolder(entry) && entry.name != "..") {
            walkBelow(pathInFolder(location->path, entry.name), choices, walked, files);
        }
    }
}

} // namespace

bool findMapFrom(const SearchContext& context, size_t start, std::string_view upperText,
                 SearchField field) {
    for (size_t i = start; i < context.entries.size(); ++i) {
        if (entryMatches(context.entries[i], upperText, field, context.upperFolder,
                         context.settingsPath, context.letters)) {
            context.revealEntry(static_cast<int>(i));
            return true;
        }
    }
    return false;
}

void searchFromSelection(const SearchContext& context, SearchField field, const std::string& text,
                         WindowToken dialog) {
    lastSearchField = field;
    const std::string upperText = searchKey(text, context.letters);
    const int selected = context.window.listSelectedItem(IdUpperList);
    const size_t next = selected < 0 ? 0 : static_cast<size_t>(selected) + 1;
    context.window.setBusyCursor(true);
    const bool found =
        findMapFrom(context, next, upperText, field) || findMapFrom(context, 0, upperText, field);
    context.window.setBusyCursor(false);
    if (!found) {
        reportNotFound(context.window, dialog);
    }
}

std::vector<FoundFile> filesBelow(const std::string& root, ListingChoices choices) {
    std::vector<FileIdentity> walked;
    std::vector<FoundFile> files;
    walkBelow(root, choices, walked, files);
    return files;
}

void searchBelowFolder(const SearchContext& context, const std::string& root,
                       ListingChoices choices, SearchField field, const std::string& text,
                       WindowToken dialog,
                       const std::function<void(const FoundFile& map)>& revealMap) {
    lastSearchField = field;
    const std::string key = searchKey(text, context.letters);
    context.window.setBusyCursor(true);
    const std::vector<FoundFile> files = filesBelow(root, choices);
    // Where the walk stands: after the upper pane's selected file, else at its folder's first.
    const int selected = context.window.listSelectedItem(IdUpperList);
    const std::string selectedName =
        selected >= 0 && static_cast<size_t>(selected) < context.entries.size()
            ? context.entries[static_cast<size_t>(selected)].name
            : std::string();
    std::optional<size_t> firstOfFolder;
    std::optional<size_t> afterSelected;
    for (size_t i = 0; i < files.size(); ++i) {
        if (files[i].folder == context.upperFolder) {
            firstOfFolder = firstOfFolder.value_or(i);
            if (files[i].name == selectedName) {
                afterSelected = i + 1;
            }
        }
    }
    const size_t start = afterSelected.value_or(firstOfFolder.value_or(0));
    std::optional<size_t> found;
    for (size_t step = 0; step < files.size() && !found; ++step) {
        const FoundFile& file = files[(start + step) % files.size()];
        if (entryMatches(FolderEntry{file.name, 0}, key, field, file.folder, context.settingsPath,
                         context.letters)) {
            found = (start + step) % files.size();
        }
    }
    context.window.setBusyCursor(false);
    if (found) {
        revealMap(files[*found]);
    } else {
        reportNotFound(context.window, dialog);
    }
}

} // namespace tolvane
