#include "presentation/catalogue_view.h"

#include "mapinfo/lobby_facts.h"
#include "mapinfo/map_facts.h"
#include "mapinfo/map_text.h"
#include "platform/decimal.h"
#include "platform/filesystem.h"
#include "platform/i18n.h"
#include "platform/path_steps.h"
#include "platform/utf8.h"
#include "presentation/display_name.h"
#include "presentation/fact_names.h"
#include "presentation/lobby_view.h"
#include "presentation/numbers.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>
#include <map>

namespace tolvane {
namespace {

constexpr std::array<CatalogueColumnInfo, CatalogueColumnCount> Columns = {{
    {translatableText("Nom"), CatalogueSort::Name, false},
    {translatableText("Fichier"), CatalogueSort::FileName, false},
    {translatableText("Auteur"), CatalogueSort::Author, false},
    {translatableText("Joueurs"), CatalogueSort::Players, false},
    {translatableText("Équipes"), CatalogueSort::Layout, false},
    {translatableText("Taille jouable"), CatalogueSort::PlayableArea, false},
    {translatableText("Décor"), CatalogueSort::Tileset, false},
    {translatableText("Format"), CatalogueSort::FormatVersion, false},
    {translatableText("Jeu requis"), CatalogueSort::LeastVersion, false},
    {translatableText("Script"), CatalogueSort::Script, false},
    {translatableText("Copies"), CatalogueSort::Copies, false},
    {translatableText("En trop"), CatalogueSort::CopiesSpace, false},
    {translatableText("Problèmes"), CatalogueSort::Problems, false},
    {translatableText("Note"), CatalogueSort::Rating, true},
    {translatableText("Étiquettes"), CatalogueSort::Tags, true},
    {translatableText("Dossier"), CatalogueSort::Folder, false},
    {translatableText("Taille du fichier"), CatalogueSort::Size, false},
    {translatableText("Date"), CatalogueSort::Date, false},
}};

// A modification time as a date and time in local time: "2024-05-03 14:22"; empty for none.
std::string localDateText(int64_t mtimeNs) {
    if (mtimeNs <= 0) {
        return {};
    }
    const std::time_t seconds = static_cast<std::time_t>(mtimeNs / 1'000'000'000);
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) {
        return {};
    }
    char text[32];
    const size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return std::string(text, length);
}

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
    query.onePerContent = filters.onePerContent;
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
        // As the panes show a name: a byte that is no UTF-8 written out, never a U+FFFD that
        // two names could share.
        return displayName(row.fileName);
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
        return row.facts.formatVersion == 0 ? "" : formatGameName(row.facts.formatVersion);
    case CatalogueColumn::LeastVersion:
        return row.facts.leastVersion == 0
                   ? ""
                   : gameVersionText(gameVersionOfKey(row.facts.leastVersion));
    case CatalogueColumn::Script:
        return std::string(shownScriptOfKey(row.facts.script));
    case CatalogueColumn::Copies:
        return row.copies > 1 ? std::to_string(row.copies) : "";
    case CatalogueColumn::CopiesSpace:
        return row.copies > 1 ? byteSizeText(spareCopiesBytes(row.size, row.copies)) : "";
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
    case CatalogueColumn::FileSize:
        return byteSizeText(row.size);
    case CatalogueColumn::Date:
        return localDateText(row.mtimeNs);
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

std::string byteSizeText(int64_t bytes) {
    return fileSizeText(bytes < 0 ? 0 : static_cast<uint64_t>(bytes));
}

int64_t spareCopiesBytes(int64_t size, int64_t copies) {
    return copies > 1 ? size * (copies - 1) : 0;
}

std::string copiesSpaceText(int64_t spareBytes) {
    return spareBytes <= 0 ? std::string()
                           : translateFormat("copies : %1$s en trop", byteSizeText(spareBytes));
}

std::string copiesTooltipText(const std::vector<CatalogueRow>& copies) {
    if (copies.empty()) {
        return {};
    }
    const int64_t count = static_cast<int64_t>(copies.size());
    std::string text = translatePluralFormat(
        "%1$s copie, %2$s en trop", "%1$s copies, %2$s en trop", static_cast<uint64_t>(count),
        count, byteSizeText(spareCopiesBytes(copies.front().size, count)));
    std::map<std::string, int64_t> folders;
    for (const CatalogueRow& copy : copies) {
        ++folders[toWellFormedUtf8(copy.folder)];
    }
    for (const auto& [folder, held] : folders) {
        text += "\n" + (held > 1 ? translateFormat("%1$s (%2$s)", folder, held) : folder);
    }
    return text;
}

std::vector<std::string> parseTags(std::string_view text) {
    return splitTags(text);
}

std::string catalogueCountText(int64_t matches, int64_t total) {
    return translatePluralFormat("%1$s carte sur %2$s", "%1$s cartes sur %2$s",
                                 static_cast<uint64_t>(matches), groupedNumber(matches),
                                 groupedNumber(total));
}

std::string indexReportText(const IndexReport& report) {
    std::string text = translatePluralFormat("%1$s carte lue", "%1$s cartes lues", report.read,
                                             groupedNumber(report.read)) +
                       ", " +
                       translatePluralFormat("%1$s inchangée", "%1$s inchangées", report.unchanged,
                                             groupedNumber(report.unchanged)) +
                       ", " +
                       translatePluralFormat("%1$s retirée", "%1$s retirées", report.removed,
                                             groupedNumber(report.removed)) +
                       ", " +
                       translateFormat("%1$s avec problèmes", groupedNumber(report.withProblems));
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
