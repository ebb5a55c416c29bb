#include "shell/map_summary.h"

#include "shell/comments.h"
#include "shell/fact_names.h"
#include "shell/startup.h"
#include "mapinfo/map_facts.h"
#include "mapinfo/map_text.h"
#include "platform/filesystem.h"
#include "platform/i18n.h"
#include "platform/profile.h"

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
    for (const InfoTextPlace& place : InfoTextPlaces) {
        // Every prefix is a whole literal, so its data ends where the text does.
        prefixes[place.text] = place.prefix.empty() ? place.prefix : translate(place.prefix.data());
    }
    return prefixes;
}

MinimapImage& minimapImage() {
    static MinimapImage image;
    return image;
}

void paintMinimap(WindowSystem& window) {
    window.drawMinimap(minimapImage().pixels.data());
}

std::vector<StartMarker> startMarkers(const std::vector<StartLocation>& locations) {
    std::vector<StartMarker> markers;
    for (const StartLocation& location : locations) {
        if (location.drawn) {
            // The colour bytes read blue, green, red; drawn locations lie within the image.
            markers.push_back({static_cast<int>(location.x), static_cast<int>(location.y),
                               location.colour[2], location.colour[1], location.colour[0]});
        }
    }
    return markers;
}

std::string pictureNote(PictureState state) {
    switch (state) {
    case PictureState::Shown:
        break;
    case PictureState::Absent:
        // TRANSLATORS: shown in the preview area when the map has no such picture.
        return translate("Aperçu absent");
    case PictureState::Unreadable:
        // TRANSLATORS: shown in the preview area when the map's picture is damaged.
        return translate("Aperçu illisible");
    }
    return {};
}

bool customPreviewChosen(const std::string& settingsPath) {
    return getProfileString(PrefsSection, PreviewKey, "minimap", 16, settingsPath) == "custom";
}

void storePreviewChoice(const std::string& settingsPath, bool customPreview) {
    // Nothing to do about a settings file that cannot be written: the choice holds for this run.
    writeProfileString(PrefsSection, PreviewKey, customPreview ? "custom" : "minimap",
                       settingsPath);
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

void loadMapSummary(const SummaryContext& context, const char* mapName) {
    const std::string mapPath =
        mapName == nullptr ? std::string() : pathInFolder(context.upperFolder, mapName);
    // The window marks the start locations itself, over the minimap at whatever size it
    // shows it.
    const MapSummary summary =
        readMapSummary(mapName == nullptr ? nullptr : mapPath.c_str(), minimapImage(),
                       windowTextPrefixes(), StartMarkers::Apart);
    paintMinimap(context.window);
    context.window.setMinimapDetails(startMarkers(summary.startLocations),
                                     summary.opened ? pictureNote(summary.minimap) : "");
    if (summary.customPreview) {
        const PreviewImage& custom = *summary.customPreview;
        context.window.setCustomPreview(custom.pixels.data(), static_cast<int>(custom.width),
                                        static_cast<int>(custom.height), "");
    } else {
        context.window.setCustomPreview(
            nullptr, 0, 0,
            summary.custom == PictureState::Unreadable ? pictureNote(summary.custom) : "");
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
