#include "shell/map_summary.h"

#include "catalogue/map_comments.h"
#include "mapinfo/map_facts.h"
#include "platform/filesystem.h"
#include "platform/i18n.h"
#include "platform/profile.h"
#include "platform/settings_file.h"
#include "platform/utf8.h"
#include "presentation/lobby_view.h"
#include "presentation/window_title.h"
#include "shell/comments.h"
#include "shell/startup.h"

namespace tolvane {
namespace {

// The control that shows each of the seven texts, indexed by InfoText.
constexpr std::array<int, InfoTextCount> InfoTextControls = [] {
    std::array<int, InfoTextCount> controls{};
    controls[InfoMapName] = IdMapName;
    controls[InfoAuthor] = IdAuthor;
    controls[InfoDescription] = IdDescription;
    controls[InfoPlayers] = IdPlayers;
    controls[InfoLoadingTitle] = IdLoadingTitle;
    controls[InfoLoadingSubtitle] = IdLoadingSubtitle;
    controls[InfoLoadingText] = IdLoadingText;
    return controls;
}();

} // namespace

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
    return getProfileString(SettingsSection, PreviewKey, "minimap", 16, settingsPath) == "custom";
}

void storePreviewChoice(const std::string& settingsPath, bool customPreview) {
    // Nothing to do about a settings file that cannot be written: the choice holds for this run.
    writeProfileString(SettingsSection, PreviewKey, customPreview ? "custom" : "minimap",
                       settingsPath);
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
    // A damaged file says so in the square, in place of why its picture is not there.
    const std::string note = !summary.condition.readable() ? conditionNote(summary.condition)
                             : summary.opened              ? pictureNote(summary.minimap)
                                                           : std::string();
    context.window.setMinimapDetails(startMarkers(summary.startLocations), note);
    if (summary.customPreview) {
        const PreviewImage& custom = *summary.customPreview;
        context.window.setCustomPreview(custom.pixels.data(), static_cast<int>(custom.width),
                                        static_cast<int>(custom.height), "");
    } else {
        context.window.setCustomPreview(
            nullptr, 0, 0,
            summary.custom == PictureState::Unreadable ? pictureNote(summary.custom) : "");
    }
    // The game is looked for at each map: it may have been installed or updated meanwhile (its
    // version is read again only when its program changed).
    const std::optional<GameVersion> game = installedGame();
    const std::vector<ShownFact> facts = shownFacts(summary, game);
    context.window.setControlText(IdMapFacts, factsLine(summary, game));
    context.window.setFactsDetails(facts, summary.lobby ? shownForces(*summary.lobby)
                                                        : std::vector<ShownForce>{});
    for (const InfoTextLabel& label : InfoTextLabels) {
        context.window.setControlText(InfoTextControls[label.text], summary.shownTexts[label.text]);
    }
    context.window.setWindowTitle(
        mainWindowTitle(context.upperFolder, mapName, summary.texts[InfoMapName]));
    context.window.setControlText(
        IdCommentBox, mapName == nullptr
                          ? std::string()
                          : readMapComment(context.settingsPath, context.upperFolder, mapName));
}

} // namespace tolvane
