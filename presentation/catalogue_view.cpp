#include "presentation/catalogue_view.h"

#include "mapinfo/lobby_facts.h"
#include "mapinfo/map_facts.h"
#include "mapinfo/map_text.h"
#include "platform/decimal.h"
#include "platform/filesystem.h"
#include "platform/i18n.h"
#include "platform/path_steps.h"
#include "platform/utf8.h"
#include "presentation/fact_names.h"
#include "presentation/lobby_view.h"

#include <algorithm>
#include <limits>

namespace tolvane {
namespace {

constexpr std::array<CatalogueColumnInfo, CatalogueColumnCount> Columns = {{
    {translatableText("Nom"), CatalogueSort::Name, false},
    {translatableText("Fichier"), CatalogueSort::FileName, false},
    {translatableText("Auteur"), CatalogueSort::Author, false},
    {translatableText("Joueurs"), CatalogueSort::Players, false},
    {translatableText("Équipes"), CatalogueSort::Layout, false},
    {translatableText("Taille"), CatalogueSort::PlayableArea, false},
    {translatableText("Décor"), CatalogueSort::Tileset, false},
    {translatableText("Format"), CatalogueSort::FormatVersion, false},
    {translatableText("Jeu requis"), CatalogueSort::LeastVersion, false},
    {translatableText("Script"), CatalogueSort::Script, false},
    {translatableText("Copies"), CatalogueSort::Copies, false},
    {translatableText("Problèmes"), CatalogueSort::Problems, false},
    {translatableText("Note"), CatalogueSort::Rating, true},
    {translatableText("Étiquettes"), CatalogueSort::Tags, true},
    {translatableText("Dossier"), CatalogueSort::Folder, false},
}};

std::string_view trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A number of players: plain decimal digits (parseWholeNumber) within 32 bits, blanks around.
std::optional<uint32_t> playersNumber(std::string_view text) {
    const std::optional<uint64_t> value = parseWholeNumber(trimmed(text));
    if (!value || *value > std::numeric_limits<uint32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<uint32_t>(*value);
}

} // namespace

const CatalogueColumnInfo& columnInfo(CatalogueColumn column) {
    return Columns[static_cast<size_t>(column)];
}

std::optional<PlayersRange> parsePlayersFilter(std::string_view text) {
    text = trimmed(text);
    if (text.empty()) {
        return PlayersRange{};
    }
    if (text.ends_with('+')) {
        const std::optional<uint32_t> min = playersNumber(text.substr(0, text.size() - 1));
        return min ? std::optional(PlayersRange{min, std::nullopt}) : std::nullopt;
    }
    const size_t dash = text.find('-');
    if (dash == std::string_view::npos) {
        const std::optional<uint32_t> exactly = playersNumber(text);
        return exactly ? std::optional(PlayersRange{exactly, exactly}) : std::nullopt;
    }
    const std::optional<uint32_t> min = playersNumber(text.substr(0, dash));
    const std::optional<uint32_t> max = playersNumber(text.substr(dash + 1));
    if (!min || !max || *max < *min) {
        return std::nullopt;
    }
    return PlayersRange{min, max};
}

CatalogueQuery catalogueQueryOf(const CatalogueFilters& filters) {
    CatalogueQuery query;
    query.text = filters.text;
    query.minPlayers = filters.players.min;
    query.maxPlayers = filters.players.max;
    query.tileset = filters.tileset;
    query.tag = filters.tag;
    query.layout = filters.layout;
    query.script = filters.script;
    if (filters.playableOnly && filters.game) {
        query.playableWith = gameVersionKey(*filters.game);
    }
    query.copiesOnly = filters.copiesOnly;
    query.problemsOnly = filters.problemsOnly;
    query.sort =
        filters.sortColumn ? columnInfo(*filters.sortColumn).sort : CatalogueSort::Relevance;
    query.descending = filters.descending;
    return query;
}

std::string catalogueCell(const CatalogueRow& row, CatalogueColumn column) {
    switch (column) {
    case CatalogueColumn::Name:
        return row.facts.texts[InfoMapName];
    case CatalogueColumn::FileName:
        return row.fileName;
    case CatalogueColumn::Author:
        return row.facts.texts[InfoAuthor];
    case CatalogueColumn::Players:
        return row.facts.lobby ? std::to_string(row.facts.maxPlayers) : "";
    case CatalogueColumn::Teams:
        return row.facts.layout.empty()
                   ? ""
                   : shownLayoutOfKey(row.facts.layout, row.facts.computerSlots);
    case CatalogueColumn::Size:
        return row.facts.playableWidth == 0
                   ? ""
                   : playableSizeName(row.facts.playableWidth, row.facts.playableHeight);
    case CatalogueColumn::Tileset:
        return shownTilesetName(row.facts.tileset);
    case CatalogueColumn::Version:
        return row.facts.formatVersion == 0 ? "" : formatVersionName(row.facts.formatVersion);
    case CatalogueColumn::LeastVersion:
        return row.facts.leastVersion == 0
                   ? ""
                   : gameVersionText(gameVersionOfKey(row.facts.leastVersion));
    case CatalogueColumn::Script:
        return std::string(shownScriptOfKey(row.facts.script));
    case CatalogueColumn::Copies:
        return row.copies > 1 ? std::to_string(row.copies) : "";
    case CatalogueColumn::Problems:
        return row.facts.problems.empty()
                   ? ""
                   : translatePluralFormat("%1$s problème", "%1$s problèmes",
                                           row.facts.problems.size(), row.facts.problems.size());
    case CatalogueColumn::Rating: {
        std::string stars;
        for (int i = 0; i < row.rating; ++i) {
            stars += "★";
        }
        return stars;
    }
    case CatalogueColumn::Tags:
        return joinTags(row.tags);
    case CatalogueColumn::Folder:
        return toWellFormedUtf8(row.folder);
    case CatalogueColumn::Count:
        break;
    }
    return {};
}

std::string catalogueMarksText(const CatalogueRow& row) {
    std::string text;
    if (row.rating > 0) {
        text = translateFormat("Note : %1$s", catalogueCell(row, CatalogueColumn::Rating));
    }
    if (!row.tags.empty()) {
        std::string tags;
        for (const std::string& tag : row.tags) {
            tags += (tags.empty() ? "" : " · ") + tag;
        }
        text += (text.empty() ? "" : "   ") + translateFormat("Étiquettes : %1$s", tags);
    }
    return text;
}

std::vector<std::string> parseTags(std::string_view text) {
    return splitTags(text);
}

std::string catalogueCountText(int64_t matches, int64_t total) {
    return translatePluralFormat("%1$s carte sur %2$s", "%1$s cartes sur %2$s",
                                 static_cast<uint64_t>(matches), matches, total);
}

std::string indexReportText(const IndexReport& report) {
    std::string text =
        translatePluralFormat("%1$s carte lue", "%1$s cartes lues", report.read, report.read) +
        ", " +
        translatePluralFormat("%1$s inchangée", "%1$s inchangées", report.unchanged,
                              report.unchanged) +
        ", " +
        translatePluralFormat("%1$s retirée", "%1$s retirées", report.removed, report.removed) +
        ", " + translateFormat("%1$s avec problèmes", report.withProblems);
    for (const std::string& folder : report.unreachable) {
        text += " ; " + translateFormat("dossier illisible : %1$s", toWellFormedUtf8(folder));
    }
    return text;
}

std::string catalogueFailureText(const CatalogueError& error) {
    switch (error.failure()) {
    case CatalogueFailure::Busy:
        return translate("le catalogue est occupé par une autre opération ; réessayez dans un "
                         "instant");
    case CatalogueFailure::ReadOnly:
        return translate("le catalogue est en lecture seule");
    case CatalogueFailure::Full:
        return translate("le disque du catalogue est plein");
    case CatalogueFailure::Other:
        break;
    }
    // The catalogue's own message names the catalogue and the reason in the user's language.
    return error.what();
}

} // namespace tolvane
