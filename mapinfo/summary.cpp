#include "mapinfo/summary.h"

#include "archive/archive.h"
#include "mapinfo/map_source.h"
#include "mapinfo/map_text.h"
#include "mapinfo/member_names.h"
#include "mapinfo/member_reader.h"
#include "mapinfo/minimap.h"
#include "mapinfo/preview_readers.h"
#include "mapinfo/trigger_strings.h"
#include "platform/i18n.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tolvane {
namespace {

// text without the blanks and line breaks around it.
std::string trimmed(const std::string& text) {
    constexpr std::string_view Blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(Blanks);
    return first == std::string::npos
               ? std::string()
               : text.substr(first, text.find_last_not_of(Blanks) - first + 1);
}

void showTexts(MapSummary& summary, const InfoTexts& texts, const TriggerStrings* strings,
               const InfoTextPrefixes& prefixes) {
    for (size_t i = 0; i < InfoTextCount; ++i) {
        const auto text = static_cast<InfoText>(i);
        summary.texts[text] = shownMapText("", texts[text], strings);
        summary.shownTexts[text] = shownMapText(prefixes[text], texts[text], strings);
    }
    // The name is what lists sort by: blanks around it must not decide its place.
    summary.texts[InfoMapName] = trimmed(summary.texts[InfoMapName]);
}

// The details of the members read here, in English as MemberProblem keeps them.
constexpr const char* EmptyDetail = "0 bytes";
constexpr const char* NoTgaPictureDetail = "not a TGA picture";

// The details of pictures that do not decode, which a message shows, with their French text for
// the translation calls; the JPEG library's own messages have none.
struct DetailText {
    std::string_view english;
    const char* french;
};
constexpr DetailText DetailTexts[] = {
    {NoTgaPictureDetail, translatableText("pas une image TGA")},
    {NoJpegStreamProblem, translatableText("aucun flux JPEG ne tient dans le membre")},
    {PictureTooLargeProblem, translatableText("l'image ne tient pas dans 256 x 256 pixels")},
    {MemberPastEndDetail,
     translatableText("son entrée ou ses données dépassent la fin du fichier")},
    {HashTablePastEndDetail,
     translatableText(
         "il n'est pas dans la partie de la table de hachage que le fichier contient")},
    {LobbyCutShortDetail,
     translatableText("coupé avant la fin de ses emplacements de joueurs et de ses forces")},
    {TooManySlotsDetail, translatableText("plus de 28 emplacements de joueurs")},
    {PlayerNumberTooHighDetail, translatableText("un numéro de joueur au-delà de 27")},
    {TooManyForcesDetail, translatableText("plus de 28 forces")},
};

// What a member's absence or emptiness says of a map.
enum class MemberNeed {
    Optional, // neither is a problem
    Picture,  // a picture may be absent, but one that is there has something to show
    Required, // it must be there and hold something
};

// Reads a member whole, and notes it in the summary's problems when it cannot be read whole, or
// when it is absent or empty where need says that it must not be.
std::optional<MemberBlock> readNoted(const MapSource& source, MapSummary& summary, const char* name,
                                     size_t spareZeros, MemberNeed need,
                                     MemberState* fared = nullptr) {
    MemberState state = MemberState::Absent;
    std::optional<MemberBlock> block = readMember(source, name, spareZeros, &state);
    if (fared != nullptr) {
        *fared = state;
    }
    if (state == MemberState::Damaged) {
        summary.problems.push_back({name, MemberFault::Unreadable, UnreadableMemberDetail});
    } else if (state == MemberState::Refused) {
        summary.problems.push_back({name, MemberFault::Unreadable, OutsideFolderDetail});
    } else if (state == MemberState::Cut) {
        summary.problems.push_back({name, MemberFault::Cut, MemberPastEndDetail});
    } else if (state == MemberState::Unreached && need == MemberNeed::Required) {
        summary.problems.push_back({name, MemberFault::Cut, HashTablePastEndDetail});
    } else if (state == MemberState::Absent && need == MemberNeed::Required) {
        summary.problems.push_back({name, MemberFault::Missing, "absent"});
    } else if (state == MemberState::Whole && block->count == 0 && need != MemberNeed::Optional) {
        summary.problems.push_back({name, MemberFault::Empty, EmptyDetail});
    }
    return block;
}

// The lobby of a "war3map.w3i" read whole, its fault noted as the member's problem.
void readLobbyInto(MapSummary& summary, const MemberBlock& w3i, const InfoTexts& texts,
                   const TriggerStrings* strings) {
    LobbyReading reading = readLobby(w3i.bytes, texts, strings);
    summary.lobby = std::move(reading.lobby);
    if (reading.fault && *reading.fault != LobbyFault::UnknownFormat) {
        summary.problems.push_back(
            {InfoMember, MemberFault::Undecodable, lobbyFaultDetail(*reading.fault)});
    }
}

// Reads the minimap into image; answers how the member fared.
MemberState readPreview(const MapSource& source, MapSummary& summary, MinimapImage& image) {
    MemberState state = MemberState::Absent;
    std::optional<MemberBlock> preview =
        readNoted(source, summary, MinimapMember, 0, MemberNeed::Picture, &state);
    bool decoded = false;
    // A picture cut short is drawn as far as it goes; it is noted as unreadable already, and an
    // empty one as empty.
    if (preview && preview->readSucceeded && preview->count != 0) {
        const tl::expected<void, std::string> decoding =
            decodePreview(preview->bytes, preview->count, image);
        decoded = decoding.has_value();
        if (!decoded && preview->whole()) {
            summary.problems.push_back({MinimapMember, MemberFault::Undecodable, decoding.error()});
        }
    }
    summary.minimap = pictureState(state, preview ? preview->bytes.size() : 0, decoded);
    return state;
}

// Reads the custom preview into the summary; answers how the member fared.
MemberState readCustomPreviewInto(const MapSource& source, MapSummary& summary) {
    CustomPreview read = readCustomPreviewMember(source);
    const MemberState state = read.member;
    const std::optional<MemberFault> fault = read.fault;
    summary.customPreview = std::move(read.picture);
    summary.custom = read.shown;
    summary.facts.customPreview = state != MemberState::Absent && state != MemberState::Unreached;
    if (fault) {
        const char* detail = *fault == MemberFault::Empty         ? EmptyDetail
                             : *fault == MemberFault::Undecodable ? NoTgaPictureDetail
                             : *fault == MemberFault::Cut         ? MemberPastEndDetail
                             : state == MemberState::Refused      ? OutsideFolderDetail
                                                                  : UnreadableMemberDetail;
        summary.problems.push_back({CustomPreviewMember, *fault, detail});
    }
    return state;
}

// The members of the map, read in the window's order: preview, trigger strings,
// texts, start locations; then the custom preview.
void readMembers(const MapSource& source, MapSummary& summary, MinimapImage& image,
                 const InfoTextPrefixes& prefixes, StartMarkers markers) {
    const MemberState minimap = readPreview(source, summary, image);
    std::optional<MemberBlock> wts =
        readNoted(source, summary, TriggerStringsMember, 1, MemberNeed::Optional);
    std::optional<TriggerStrings> strings;
    if (wts) {
        strings = TriggerStrings::fromBlock(wts->bytes);
    }
    InfoTexts texts = InfoTexts::unknown();
    std::optional<MemberBlock> w3i =
        readNoted(source, summary, InfoMember, 0, MemberNeed::Required);
    if (w3i) {
        texts = walkInfoTexts(w3i->bytes);
        summary.facts.info = texts.facts;
        if (w3i->whole() && w3i->count != 0) {
            readLobbyInto(summary, *w3i, texts, strings ? &*strings : nullptr);
        }
    }
    showTexts(summary, texts, strings ? &*strings : nullptr, prefixes);
    if (std::optional<MemberBlock> mmp =
            readNoted(source, summary, StartIconsMember, 1, MemberNeed::Optional)) {
        summary.startLocations = markers == StartMarkers::Drawn
                                     ? drawStartMarkers(mmp->bytes, image)
                                     : readStartLocations(mmp->bytes);
    }
    const MemberState custom = readCustomPreviewInto(source, summary);
    // In a cut file, a picture not found may lie in the part that is missing.
    if (summary.cut()) {
        if (minimap == MemberState::Unreached) {
            summary.minimap = PictureState::Unreadable;
        }
        if (custom == MemberState::Unreached) {
            summary.custom = PictureState::Unreadable;
        }
    }
}

} // namespace

MapSummary readMapSummary(const char* mapPath, MinimapImage& image,
                          const InfoTextPrefixes& prefixes, StartMarkers markers) {
    image.clear();
    MapSummary summary;
    if (const MapSource source(mapPath); source) {
        summary.opened = true;
        summary.form = source.form();
        readMembers(source, summary, image, prefixes, markers);
        summary.facts.maxPlayers = readHeaderMaxPlayers(source);
        // A folder map has no archive file to be damaged: its members' faults are its problems.
        if (Archive* archive = source.archive()) {
            summary.condition = mapFileCondition(mapPath, archive, summary.cut());
        }
    } else {
        showTexts(summary, InfoTexts::unknown(), nullptr, prefixes);
        if (mapPath != nullptr) {
            summary.condition = mapFileCondition(mapPath, nullptr, false);
        }
    }
    return summary;
}

bool MapSummary::cut() const {
    return std::any_of(problems.begin(), problems.end(), [](const MemberProblem& problem) {
        return problem.fault == MemberFault::Cut;
    });
}

std::string shownProblemDetail(std::string_view detail) {
    for (const DetailText& text : DetailTexts) {
        if (text.english == detail) {
            return translate(text.french);
        }
    }
    return std::string(detail);
}

} // namespace tolvane
