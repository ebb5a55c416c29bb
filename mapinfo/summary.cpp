#include "mapinfo/summary.h"

#include "archive/archive.h"
#include "mapinfo/map_text.h"
#include "mapinfo/member_reader.h"
#include "mapinfo/replace_all.h"
#include "mapinfo/trigger_strings.h"
#include "platform/filesystem.h"
#include "platform/profile.h"
#include "platform/windowsystem.h"

#include <optional>
#include <span>

namespace tolvane {
namespace {

// Capacity of the comment read from the settings file, terminator included.
constexpr size_t CommentCapacity = 1024;

void showTexts(MapSummary& summary, const InfoTexts& texts, const TriggerStrings* strings) {
    for (const InfoTextPlace& place : InfoTextPlaces) {
        summary.shownTexts[place.text] = shownMapText(place.prefix, texts[place.text], strings);
    }
}

// The members of archive, read in the window's order: preview, trigger strings,
// texts, start locations.
void readMembers(Archive& archive, MapSummary& summary, MinimapImage& image) {
    if (std::optional<MemberBlock> preview = readMember(archive, "war3mapMap.blp", 0)) {
        if (preview->readSucceeded) {
            decodePreview(preview->bytes, preview->count, image);
        }
    }
    std::optional<MemberBlock> wts = readMember(archive, "war3map.wts", 1);
    std::optional<TriggerStrings> strings;
    if (wts) {
        strings = TriggerStrings::fromBlock(wts->bytes);
    }
    InfoTexts texts = InfoTexts::unknown();
    std::optional<MemberBlock> w3i = readMember(archive, "war3map.w3i", 0);
    if (w3i) {
        texts = walkInfoTexts(w3i->bytes);
    }
    showTexts(summary, texts, strings ? &*strings : nullptr);
    if (std::optional<MemberBlock> mmp = readMember(archive, "war3map.mmp", 1)) {
        summary.startLocations = drawStartMarkers(mmp->bytes, image);
    }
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

MapSummary readMapSummary(const char* mapPath, MinimapImage& image) {
    image.clear();
    MapSummary summary;
    Archive* archive = nullptr;
    if (mapPath != nullptr && openArchive(mapPath, 0, 0, &archive)) {
        summary.opened = true;
        readMembers(*archive, summary, image);
        closeArchive(archive);
    } else {
        showTexts(summary, InfoTexts::unknown(), nullptr);
    }
    return summary;
}

std::string loadMapComment(const std::string& settingsPath, const std::string& folder,
                           const char* mapName) {
    std::string comment = getProfileString(folder, mapName, "", CommentCapacity, settingsPath);
    replaceAll(comment, "||", "\r\n", 2);
    return comment;
}

void loadMapSummary(const SummaryContext& context, const char* mapName) {
    if (!context.listingInProgress) {
        setCurrentDirectory(context.upperFolder);
    }
    const MapSummary summary = readMapSummary(mapName, minimapImage());
    paintMinimap(context.window);
    for (const InfoTextPlace& place : InfoTextPlaces) {
        context.window.setControlText(place.controlId, summary.shownTexts[place.text]);
    }
    context.window.setControlText(
        IdCommentBox, mapName == nullptr
                          ? std::string()
                          : loadMapComment(context.settingsPath, context.upperFolder, mapName));
}

} // namespace tolvane
