#include "presentation/summary_texts.h"

#include "mapinfo/lobby_facts.h"
#include "mapinfo/map_facts.h"
#include "platform/i18n.h"
#include "platform/path_steps.h"
#include "presentation/display_name.h"
#include "presentation/fact_names.h"
#include "presentation/lobby_view.h"

namespace tolvane {
namespace {

// The custom preview's entry on the facts line.
const char* customPreviewFact(PictureState state) {
    switch (state) {
    case PictureState::Shown:
        return translate("oui");
    case PictureState::Absent:
        return translate("non");
    case PictureState::Unreadable:
        break;
    }
    // TRANSLATORS: the custom preview is there but cannot be shown.
    return translate("illisible");
}

} // namespace

const std::array<InfoTextLabel, InfoTextCount> InfoTextLabels = {{
    {InfoMapName, translatableText("Nom : ")},
    {InfoAuthor, translatableText("Auteur : ")},
    {InfoDescription, translatableText("Description : ")},
    {InfoPlayers, translatableText("Joueurs : ")},
    {InfoLoadingTitle, ""},
    {InfoLoadingSubtitle, ""},
    {InfoLoadingText, ""},
}};

InfoTextPrefixes windowTextPrefixes() {
    InfoTextPrefixes prefixes{};
    for (const InfoTextLabel& label : InfoTextLabels) {
        // Every prefix is a whole literal, so its data ends where the text does.
        prefixes[label.text] = label.prefix.empty() ? label.prefix : translate(label.prefix.data());
    }
    return prefixes;
}

std::vector<ShownFact> shownFacts(const MapSummary& summary,
                                  const std::optional<GameVersion>& game) {
    std::vector<ShownFact> facts;
    const std::optional<MapLobby>& lobby = summary.lobby;
    const InfoFacts& info = summary.facts.info;
    if (info.tileset) {
        facts.push_back(
            {translate("Décor : "), shownTilesetName(std::string_view(&*info.tileset, 1))});
    }
    if (info.playableWidth && info.playableHeight) {
        facts.push_back({translate("Taille jouable : "),
                         playableSizeName(*info.playableWidth, *info.playableHeight)});
    }
    if (lobby) {
        const TeamLayout layout = teamLayout(*lobby);
        facts.push_back({translate("Joueurs max : "), std::to_string(layout.users)});
        facts.push_back({translate("Équipes : "), shownLayout(layout)});
    } else if (summary.facts.maxPlayers) {
        facts.push_back(
            {translate("Joueurs max (en-tête) : "), std::to_string(*summary.facts.maxPlayers)});
    }
    if (info.formatVersion) {
        facts.push_back({translate("Format : "), formatVersionName(*info.formatVersion)});
    }
    if (lobby) {
        const std::optional<LeastVersion> least = leastGameVersion(*lobby);
        if (cannotLoad(least, game)) {
            // First, where the narrowest window still shows it.
            facts.insert(facts.begin(), {"", notPlayableText(least->version, *game)});
        } else if (least) {
            facts.push_back({translate("Jeu requis : "), shownLeastVersion(*least)});
        }
        if (lobby->script) {
            facts.push_back({translate("Script : "), std::string(shownScript(*lobby->script))});
        }
        if (lobby->savedWith) {
            facts.push_back({translate("Enregistrée avec : "), gameVersionText(*lobby->savedWith)});
        }
    }
    if (summary.opened) {
        facts.push_back({translate("Aperçu personnalisé : "), customPreviewFact(summary.custom)});
    }
    return facts;
}

std::string factsLine(const MapSummary& summary, const std::optional<GameVersion>& game) {
    std::string line = conditionText(summary.condition);
    for (const ShownFact& fact : shownFacts(summary, game)) {
        line += (line.empty() ? "" : "   ") + std::string(fact.label) + fact.value;
    }
    return line;
}

std::string conditionText(const MapFileCondition& condition) {
    switch (condition.state) {
    case MapFileState::Readable:
        break;
    case MapFileState::Empty:
        return translate("Carte endommagée — vide : 0 octet");
    case MapFileState::NotArchive:
        return condition.refusal.empty()
                   ? std::string(translate("Pas une carte"))
                   : translateFormat("Pas une carte : %1$s", condition.refusal);
    case MapFileState::Cut:
        return condition.expectedSize == 0
                   ? translatePluralFormat("Carte endommagée — coupée : %1$s octet",
                                           "Carte endommagée — coupée : %1$s octets",
                                           condition.size, groupedNumber(condition.size))
                   : translatePluralFormat("Carte endommagée — coupée : %1$s octet sur %2$s",
                                           "Carte endommagée — coupée : %1$s octets sur %2$s",
                                           condition.size, groupedNumber(condition.size),
                                           groupedNumber(condition.expectedSize));
    }
    return {};
}

std::string unplayableReason(const std::string& path, const MapFileCondition& condition) {
    if (condition.readable()) {
        return {};
    }
    return translateFormat("La carte n'est pas lancée : « %1$s » n'est pas une carte lisible "
                           "(%2$s).",
                           displayName(lastPathStep(path)), conditionText(condition));
}

std::string conditionNote(const MapFileCondition& condition) {
    switch (condition.state) {
    case MapFileState::Readable:
        break;
    case MapFileState::Empty:
        // TRANSLATORS: shown in the preview area for a map file of 0 bytes.
        return translate("Fichier vide");
    case MapFileState::NotArchive:
        // TRANSLATORS: shown in the preview area for a file that is not a map archive.
        return translate("Pas une carte");
    case MapFileState::Cut:
        // TRANSLATORS: shown in the preview area for a map file cut short (a broken download).
        return translate("Carte coupée");
    }
    return {};
}

} // namespace tolvane
