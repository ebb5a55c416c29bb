#include "app/catalogue_view.h"

#include "app/fact_names.h"
#include "app/folder_pane.h"
#include "mapinfo/map_facts.h"
#include "mapinfo/map_text.h"
#include "platform/filesystem.h"

#include <algorithm>

namespace tolvane {

const std::array<std::string_view, CatalogueColumnCount> CatalogueColumnTitles = {
    "Nom", "Auteur", "Joueurs", "Taille", "Tileset", "Version", "Note", "Étiquettes", "Dossier"};

CatalogueQuery catalogueQueryOf(const CatalogueFilters& filters) {
    static constexpr std::array<CatalogueSort, CatalogueColumnCount> sorts = {
        CatalogueSort::Name,         CatalogueSort::Author,  CatalogueSort::Players,
        CatalogueSort::PlayableArea, CatalogueSort::Tileset, CatalogueSort::FormatVersion,
        CatalogueSort::Rating,       CatalogueSort::Tags,    CatalogueSort::Folder};
    CatalogueQuery query;
    query.text = filters.text;
    query.minPlayers = filters.players;
    query.maxPlayers = filters.players;
    query.tileset = filters.tileset;
    query.tag = filters.tag;
    query.sort = sorts[static_cast<size_t>(filters.sortColumn)];
    query.descending = filters.descending;
    query.limit = CatalogueShownRows;
    return query;
}

std::string catalogueCell(const CatalogueRow& row, CatalogueColumn column) {
    switch (column) {
    case CatalogueColumn::Name:
        return row.texts[InfoMapName];
    case CatalogueColumn::Author:
        return row.texts[InfoAuthor];
    case CatalogueColumn::Players:
        return row.maxPlayers == 0 ? "" : std::to_string(row.maxPlayers);
    case CatalogueColumn::Size:
        return row.playableWidth == 0
                   ? ""
                   : std::to_string(row.playableWidth) + " x " + std::to_string(row.playableHeight);
    case CatalogueColumn::Tileset: {
        const std::string_view name = row.tileset.empty() ? "" : tilesetName(row.tileset[0]);
        return name.empty() ? row.tileset : std::string(name);
    }
    case CatalogueColumn::Version:
        return row.formatVersion == 0 ? "" : formatVersionName(row.formatVersion);
    case CatalogueColumn::Rating: {
        std::string stars;
        for (int i = 0; i < row.rating; ++i) {
            stars += "★";
        }
        return stars;
    }
    case CatalogueColumn::Tags: {
        std::string tags;
        for (const std::string& tag : row.tags) {
            tags += (tags.empty() ? "" : ", ") + tag;
        }
        return tags;
    }
    case CatalogueColumn::Folder:
        return toWellFormedUtf8(row.folder);
    case CatalogueColumn::Count:
        break;
    }
    return {};
}

std::vector<std::string> parseTags(std::string_view text) {
    std::vector<std::string> tags;
    while (!text.empty()) {
        const size_t comma = std::min(text.find(','), text.size());
        std::string_view tag = text.substr(0, comma);
        const size_t first = tag.find_first_not_of(" \t");
        if (first != std::string_view::npos) {
            tag = tag.substr(first, tag.find_last_not_of(" \t") - first + 1);
            tags.emplace_back(tag);
        }
        text.remove_prefix(std::min(comma + 1, text.size()));
    }
    return tags;
}

bool revealMapInUpperPane(Shell shell, const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return false;
    }
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = path.substr(slash + 1);
    const std::optional<FolderLocation> location = locateFolder(folder);
    if (!location) {
        return false;
    }
    listFolder(shell, IdUpperList, location->path);
    const std::vector<FolderEntry>& entries = shell.state.upperPane.entries;
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&](const FolderEntry& entry) { return entry.name == name; });
    if (found != entries.end()) {
        revealEntry(shell.window, IdUpperList, static_cast<int>(found - entries.begin()));
    }
    return true;
}

} // namespace tolvane
