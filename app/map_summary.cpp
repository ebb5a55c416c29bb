#include "app/map_summary.h"

#include "app/comments.h"
#include "app/fact_names.h"
#include "mapinfo/map_facts.h"
#include "mapinfo/map_text.h"
#include "platform/filesystem.h"

namespace tolvane {
namespace {

std::string playableSize(const InfoFacts& facts) {
    return std::to_string(*facts.playableWidth) + " x " + std::to_string(*facts.playableHeight);
}

InfoTextPrefixes prefixesOf(const std::array<InfoTextPlace, InfoTextCount>& places) {
    InfoTextPrefixes prefixes{};
    for (const InfoTextPlace& place : places) {
        prefixes[place.text] = place.prefix;
    }
    return prefixes;
}

} // namespace

const std::array<InfoTextPlace, InfoTextCount> InfoTextPlaces = {{
    {InfoMapName, IdMapName, "Nom : "},
    {InfoAuthor, IdAuthor, "Auteur : "},
    {InfoDescription, IdDescription, "Description : "},
    {InfoPlayers, IdPlayers, "Joueurs : "},
    {InfoLoadingTitle, IdLoadingTitle, ""},
    {InfoLoadingSubtitle, IdLoadingSubtitle, ""},
    {InfoLoadingText, IdLoadingText, ""},
}};

const InfoTextPrefixes WindowTextPrefixes = prefixesOf(InfoTextPlaces);

MinimapImage& minimapImage() {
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
        facts.push_back({"Décor : ", toWellFormedUtf8(name.empty() ? std::string(1, *info.tileset)
                                                                   : std::string(name))});
    }
    if (info.playableWidth && info.playableHeight) {
        facts.push_back({"Taille jouable : ", playableSize(info)});
    }
    if (summary.facts.maxPlayers) {
        facts.push_back({"Joueurs max : ", std::to_string(*summary.facts.maxPlayers)});
    }
    if (info.formatVersion) {
        facts.push_back({"Format : ", formatVersionName(*info.formatVersion)});
    }
    if (summary.opened) {
        facts.push_back({"Aperçu personnalisé : ", summary.facts.customPreview ? "oui" : "non"});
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

void loadMapSummary(const SummaryContext& context, const char* mapName) {
    const std::string mapPath =
        mapName == nullptr ? std::string() : pathInFolder(context.upperFolder, mapName);
    const MapSummary summary = readMapSummary(mapName == nullptr ? nullptr : mapPath.c_str(),
                                              minimapImage(), WindowTextPrefixes);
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
