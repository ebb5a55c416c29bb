#include "app/map_summary.h"

#include "app/comments.h"
#include "app/fact_names.h"
#include "mapinfo/map_facts.h"
#include "mapinfo/map_text.h"
#include "platform/filesystem.h"
#include "platform/i18n.h"

namespace tolvane {
namespace {

std::string playableSize(const InfoFacts& facts) {
    return translateFormat("%1$s x %2$s", *facts.playableWidth, *facts.playableHeight);
}

} // namespace

// The labels stay in French here and are translated by windowTextPrefixes, so the table does not
// depend on the language in use. The three loading texts have no label.
const std::array<InfoTextPlace, InfoTextCount> InfoTextPlaces = {{
    {InfoMapName, IdMapName, translatableText("Nom : ")},
    {InfoAuthor, IdAuthor, translatableText("Auteur : ")},
    {InfoDescription, IdDescription, translatableText("Description : ")},
    {InfoPlayers, IdPlayers, translatableText("Joueurs : ")},
    {InfoLoadingTitle, IdLoadingTitle, ""},
    {InfoLoadingSubtitle, IdLoadingSubtitle, ""},
    {InfoLoadingText, IdLoadingText, ""},
}};

InfoTextPrefixes windowTextPrefixes() {
    InfoTextPrefixes prefixes{};
    // The table is in window order but the result is indexed by InfoText, so each label goes to
    // place.text and not to the loop's position.
    for (const InfoTextPlace& place : InfoTextPlaces) {
        // Every prefix is a whole literal, so its data ends where the text does.
        prefixes[place.text] = place.prefix.empty() ? place.prefix : translate(place.prefix.data());
    }
    return prefixes;
}

MinimapImage& minimapImage() {
    // Created on the first call; loads write into this same image and paints read from it.
    static MinimapImage image;
    return image;
}

void paintMinimap(WindowSystem& window) {
    window.drawMinimap(minimapImage().pixels.data());
}

std::vector<ShownFact> shownFacts(const MapSummary& summary) {
    std::vector<ShownFact> facts;
    const InfoFacts& info = summary.facts.info;
    if (info.tileset) {
        const std::string_view name = tilesetName(*info.tileset);
        facts.push_back({translate("Décor : "),
                         toWellFormedUtf8(name.empty() ? std::string(1, *info.tileset)
                                                       : std::string(translate(name.data())))});
    }
    if (info.playableWidth && info.playableHeight) {
        facts.push_back({translate("Taille jouable : "), playableSize(info)});
    }
    if (summary.facts.maxPlayers) {
        facts.push_back({translate("Joueurs max : "), std::to_string(*summary.facts.maxPlayers)});
    }
    if (info.formatVersion) {
        facts.push_back({translate("Format : "), formatVersionName(*info.formatVersion)});
    }
    if (summary.opened) {
        facts.push_back({translate("Aperçu personnalisé : "),
                         summary.facts.customPreview ? translate("oui") : translate("non")});
    }
    return facts;
}

std::string factsLine(const MapSummary& summary) {
    std::string line;
    for (const ShownFact& fact : shownFacts(summary)) {
        // The blanks go in front of each fact but the first, so none trail: a maximum of 4 players
        // and a format X give "Joueurs max : 4   Format : X".
        line += (line.empty() ? "" : "   ") + std::string(fact.label) + fact.value;
    }
    return line;
}

void loadMapSummary(const SummaryContext& context, const char* mapName) {
    const std::string mapPath =
        mapName == nullptr ? std::string() : pathInFolder(context.upperFolder, mapName);
    const MapSummary summary = readMapSummary(mapName == nullptr ? nullptr : mapPath.c_str(),
                                              minimapImage(), windowTextPrefixes());
    paintMinimap(context.window);
    if (summary.customPreview) {
        const PreviewImage& custom = *summary.customPreview;
        context.window.setCustomPreview(custom.pixels.data(), static_cast<int>(custom.width),
                                        static_cast<int>(custom.height));
    } else {
        context.window.setCustomPreview(nullptr, 0, 0);
    }
    context.window.setControlText(IdMapFacts, factsLine(summary));
    for (const InfoTextPlace& place : InfoTextPlaces) {
        context.window.setControlText(place.controlId, summary.shownTexts[place.text]);
    }
    context.window.setControlText(
        IdCommentBox, mapName == nullptr
                          ? std::string()
                          : loadMapComment(context.settingsPath, context.upperFolder, mapName));
}

} // namespace tolvane
