#include "mapinfo/summary.h"

#include "archive/archive.h"
#include "mapinfo/map_text.h"
#include "mapinfo/member_reader.h"
#include "mapinfo/preview_readers.h"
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
        summary.texts[place.text] = shownMapText("", texts[place.text], strings);
        summary.shownTexts[place.text] = shownMapText(place.prefix, texts[place.text], strings);
    }
}

// Reads a member whole, and notes it in the summary's problems when it is damaged (or, when
// required, absent).
std::optional<MemberBlock> readNoted(Archive& archive, MapSummary& summary, const char* name,
                                     size_t spareZeros, bool required = false) {
    MemberState state = MemberState::Absent;
    std::optional<MemberBlock> block = readMember(archive, name, spareZeros, &state);
    if (state == MemberState::Damaged) {
        summary.problems.push_back({name, false, "cannot be read whole"});
    } else if (state == MemberState::Absent && required) {
        summary.problems.push_back({name, true, "absent"});
    }
    return block;
}

void readPreview(Archive& archive, MapSummary& summary, MinimapImage& image) {
    std::optional<MemberBlock> preview = readNoted(archive, summary, "war3mapMap.blp", 0);
    std::string problem;
    if (preview && preview->readSucceeded &&
        !decodePreview(preview->bytes, preview->count, image, &problem) && preview->whole()) {
        summary.problems.push_back({"war3mapMap.blp", false, problem});
    }
}

void readCustomPreviewInto(Archive& archive, MapSummary& summary) {
    MemberState state = MemberState::Absent;
    summary.customPreview = readCustomPreviewMember(archive, &state);
    summary.facts.customPreview = state != MemberState::Absent;
    if (state == MemberState::Damaged) {
        summary.problems.push_back(
            {"war3mapPreview.tga", false, "cannot be read whole or is no TGA picture"});
    }
}

// The members of archive, read in the window's order: preview, trigger strings,
// texts, start locations; then the custom preview.
void readMembers(Archive& archive, MapSummary& summary, MinimapImage& image) {
    readPreview(archive, summary, image);
    std::optional<MemberBlock> wts = readNoted(archive, summary, "war3map.wts", 1);
    std::optional<TriggerStrings> strings;
    if (wts) {
        strings = TriggerStrings::fromBlock(wts->bytes);
    }
    InfoTexts texts = InfoTexts::unknown();
    std::optional<MemberBlock> w3i = readNoted(archive, summary, "war3map.w3i", 0, true);
    if (w3i) {
        texts = walkInfoTexts(w3i->bytes);
        summary.facts.info = texts.facts;
    }
    showTexts(summary, texts, strings ? &*strings : nullptr);
    if (std::optional<MemberBlock> mmp = readNoted(archive, summary, "war3map.mmp", 1)) {
        summary.startLocations = drawStartMarkers(mmp->bytes, image);
    }
    readCustomPreviewInto(archive, summary);
}

std::string playableSize(const InfoFacts& facts) {
    return std::to_string(*facts.playableWidth) + " x " + std::to_string(*facts.playableHeight);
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
        summary.facts.maxPlayers = readMaxPlayers(mapPath);
    } else {
        showTexts(summary, InfoTexts::unknown(), nullptr);
    }
    return summary;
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
