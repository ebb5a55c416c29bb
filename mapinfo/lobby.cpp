#include "mapinfo/lobby.h"

#include "mapinfo/info_reader.h"
#include "mapinfo/map_text.h"

namespace tolvane {
namespace {

// The format versions whose layout is known (see the format notes in the header), and the
// versions from which a field is there.
constexpr uint32_t ClassicVersion = 18;
constexpr uint32_t ExpansionVersion = 25;
constexpr uint32_t LatestVersion = 33;
constexpr uint32_t ScriptLanguageFromVersion = 28;
constexpr uint32_t GraphicsModesFromVersion = 29;
constexpr uint32_t GameDataVersionFromVersion = 30;
constexpr uint32_t EnemyPrioritiesFromVersion = 31;
constexpr uint32_t CameraZoomsFromVersion = 32;
constexpr uint32_t MinimumZoomFromVersion = 33;
// The fixed-size fields between the prologue texts and the sound environment, and after it.
constexpr size_t FogSize = 20;
constexpr size_t WeatherSize = 4;
constexpr size_t LightTilesetSize = 1;
constexpr size_t WaterTintSize = 4;
constexpr uint32_t StoredLua = 1;
constexpr uint32_t StoredJass = 0;

bool knownLayout(uint32_t version) {
    return version == ClassicVersion || (version >= ExpansionVersion && version <= LatestVersion);
}

// The state of one reading.
struct LobbyWalk {
    InfoReader reader;                   // over the member, from the end of the texts
    uint32_t version;                    // the member's format version
    const TriggerStrings* strings;       // names are resolved through it, when given
    MapLobby lobby;                      // filled as the walk goes, but for the names
    std::vector<std::string_view> names; // of the slots then the forces, as stored
};

// The names of the slots and forces, resolved in one look through the trigger strings and shown
// as the map's texts are.
void showNames(LobbyWalk& walk) {
    const std::vector<std::string> resolved =
        resolveTriggerStrings(walk.names, walk.strings, ResolvedTextCapacity);
    size_t next = 0;
    for (PlayerSlot& slot : walk.lobby.playerSlots) {
        slot.name = shownMapText("", resolved[next++], nullptr);
    }
    for (Force& force : walk.lobby.forces) {
        force.name = shownMapText("", resolved[next++], nullptr);
    }
}

// The fields from the end of the texts to the count of slots: CutShort unless they are all there.
// *endsAfterTexts is set when the member ends right after the prologue subtitle.
std::optional<LobbyFault> readUpToSlots(LobbyWalk& walk, bool* endsAfterTexts) {
    InfoReader& reader = walk.reader;
    if (walk.version == ClassicVersion) {
        reader.le32(); // prologue screen number
    } else {
        reader.le32();   // game data set
        reader.string(); // prologue screen path
    }
    for (int i = 0; i < 3; ++i) {
        reader.string(); // prologue text, title, subtitle
    }
    *endsAfterTexts = !reader.cutShort() && reader.atEnd();
    if (*endsAfterTexts || walk.version == ClassicVersion) {
        return reader.cutShort() ? std::optional(LobbyFault::CutShort) : std::nullopt;
    }
    reader.bytes(FogSize + WeatherSize);
    reader.string(); // sound environment
    reader.bytes(LightTilesetSize + WaterTintSize);
    if (walk.version >= ScriptLanguageFromVersion) {
        const std::optional<uint32_t> script = reader.le32();
        if (script == StoredJass || script == StoredLua) {
            walk.lobby.script = *script == StoredLua ? ScriptLanguage::Lua : ScriptLanguage::Jass;
        }
    }
    const size_t laterWords = (walk.version >= GraphicsModesFromVersion ? 1 : 0) +
                              (walk.version >= GameDataVersionFromVersion ? 1 : 0) +
                              (walk.version >= CameraZoomsFromVersion ? 2 : 0) +
                              (walk.version >= MinimumZoomFromVersion ? 1 : 0);
    reader.bytes(4 * laterWords);
    return reader.cutShort() ? std::optional(LobbyFault::CutShort) : std::nullopt;
}

SlotRace raceOf(uint32_t stored) {
    switch (stored) {
    case 1:
        return SlotRace::Human;
    case 2:
        return SlotRace::Orc;
    case 3:
        return SlotRace::Undead;
    case 4:
        return SlotRace::NightElf;
    default:
        return SlotRace::Picked;
    }
}

std::optional<LobbyFault> readSlots(LobbyWalk& walk) {
    InfoReader& reader = walk.reader;
    const std::optional<uint32_t> count = reader.le32();
    if (!count) {
        return LobbyFault::CutShort;
    }
    if (*count > MaxPlayerSlots) {
        return LobbyFault::TooManySlots;
    }
    walk.lobby.playerSlots.reserve(*count);
    const size_t priorityWords = walk.version >= EnemyPrioritiesFromVersion ? 4 : 2;
    for (uint32_t i = 0; i < *count; ++i) {
        PlayerSlot slot;
        const auto player = reader.le32();
        const auto controller = reader.le32();
        const auto race = reader.le32();
        const auto fixedStart = reader.le32();
        walk.names.push_back(reader.string());
        const auto startX = reader.f32();
        const auto startY = reader.f32();
        reader.bytes(4 * priorityWords);
        if (reader.cutShort()) {
            return LobbyFault::CutShort;
        }
        if (*player > MaxPlayerNumber) {
            return LobbyFault::PlayerNumberTooHigh;
        }
        slot.player = *player;
        slot.controller = static_cast<SlotController>(*controller);
        slot.race = raceOf(*race);
        slot.fixedStart = *fixedStart != 0;
        slot.startX = *startX;
        slot.startY = *startY;
        walk.lobby.playerSlots.push_back(std::move(slot));
    }
    return std::nullopt;
}

std::optional<LobbyFault> readForces(LobbyWalk& walk) {
    InfoReader& reader = walk.reader;
    const std::optional<uint32_t> count = reader.le32();
    if (!count) {
        return LobbyFault::CutShort;
    }
    if (*count > MaxForces) {
        return LobbyFault::TooManyForces;
    }
    walk.lobby.forces.reserve(*count);
    for (uint32_t i = 0; i < *count; ++i) {
        Force force;
        const auto flags = reader.le32();
        const auto mask = reader.le32();
        walk.names.push_back(reader.string());
        if (reader.cutShort()) {
            return LobbyFault::CutShort;
        }
        force.flags = *flags;
        force.playerMask = *mask;
        walk.lobby.forces.push_back(std::move(force));
    }
    return std::nullopt;
}

std::optional<LobbyFault> readAll(LobbyWalk& walk) {
    bool endsAfterTexts = false;
    if (const auto fault = readUpToSlots(walk, &endsAfterTexts)) {
        return fault;
    }
    if (endsAfterTexts || walk.reader.atEnd()) {
        return std::nullopt;
    }
    if (const auto fault = readSlots(walk)) {
        return fault;
    }
    return walk.reader.atEnd() ? std::nullopt : readForces(walk);
}

} // namespace

std::optional<size_t> MapLobby::forceOf(const PlayerSlot& slot) const {
    if (forces.empty()) {
        return std::nullopt;
    }
    for (size_t i = 0; i < forces.size(); ++i) {
        if (slot.player < 32 && (forces[i].playerMask >> slot.player & 1u) != 0) {
            return i;
        }
    }
    return 0;
}

const char* lobbyFaultDetail(LobbyFault fault) {
    switch (fault) {
    case LobbyFault::UnknownFormat:
        return "format version not known";
    case LobbyFault::CutShort:
        return LobbyCutShortDetail;
    case LobbyFault::TooManySlots:
        return TooManySlotsDetail;
    case LobbyFault::PlayerNumberTooHigh:
        return PlayerNumberTooHighDetail;
    case LobbyFault::TooManyForces:
        return TooManyForcesDetail;
    }
    return "";
}

LobbyReading readLobby(std::span<const uint8_t> member, const InfoTexts& walked,
                       const TriggerStrings* strings) {
    if (!walked.facts.formatVersion || !knownLayout(*walked.facts.formatVersion)) {
        return {std::nullopt,
                walked.facts.formatVersion ? LobbyFault::UnknownFormat : LobbyFault::CutShort};
    }
    if (!walked.textsEnd) {
        return {std::nullopt, LobbyFault::CutShort};
    }
    LobbyWalk walk{
        InfoReader(member, *walked.textsEnd), *walked.facts.formatVersion, strings, {}, {}};
    walk.lobby.formatVersion = walk.version;
    walk.lobby.mapFlags = walked.facts.mapFlags.value_or(0);
    walk.lobby.savedWith = walked.facts.savedWith;
    if (const auto fault = readAll(walk)) {
        return {std::nullopt, fault};
    }
    showNames(walk);
    return {std::move(walk.lobby), std::nullopt};
}

} // namespace tolvane
