#include "presentation/summary_texts.h"

#include "mapinfo/map_facts.h"
#include "platform/i18n.h"
#include "presentation/fact_names.h"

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

std::vector<ShownFact> shownFacts(const MapSummary& summary) {
    std::vector<ShownFact> facts;
    const InfoFacts& info = summary.facts.info;
    if (info.tileset) {
        facts.push_back(
            {translate("Décor : "), shownTilesetName(std::string_view(&*info.tileset, 1))});
    }
    if (info.playableWidth && info.playableHeight) {
        facts.push_back({translate("Taille jouable : "),
                         playableSizeName(*info.playableWidth, *info.playableHeight)});
    }
    if (summary.facts.maxPlayers) {
        facts.push_back({translate("Joueurs max : "), std::to_string(*summary.facts.maxPlayers)});
    }
    if (info.formatVersion) {
        facts.push_back({translate("Format : "), formatVersionName(*info.formatVersion)});
    }
    if (summary.opened) {
        facts.push_back({translate("Aperçu personnalisé : "), customPreviewFact(summary.custom)});
    }
    return facts;
}

std::string factsLine(const MapSummary& summary) {
    std::string line;
    for (const ShownFact& fact : shownFacts(summary)) {
        line += (line.empty() ? "" : "   ") + std::string(fact.label) + fact.value;
    }
    return line;
}

} // namespace tolvane
