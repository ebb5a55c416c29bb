#pragma once

#include "mapinfo/info_texts.h"
#include "mapinfo/trigger_strings.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tolvane {

// The bits of the map flags word (InfoFacts::mapFlags) that shape the lobby.
inline constexpr uint32_t MapFlagMelee = 0x0004;
inline constexpr uint32_t MapFlagFixedPlayerSettings = 0x0020; // for custom forces
inline constexpr uint32_t MapFlagCustomForces = 0x0040;        // clear: the players form the teams
inline constexpr uint32_t MapFlagExpansionRequired = 0x4000;

// The bits of a force's flags.
inline constexpr uint32_t ForceAllied = 0x01;
inline constexpr uint32_t ForceAlliedVictory = 0x02;
inline constexpr uint32_t ForceSharedVision = 0x04;
inline constexpr uint32_t ForceSharedUnitControl = 0x10;
inline constexpr uint32_t ForceSharedAdvancedUnitControl = 0x20;

// The most player slots and forces a map holds (24 players and the 4 neutral ones of the game
// since 1.29), and the highest player number.
inline constexpr uint32_t MaxPlayerSlots = 28;
inline constexpr uint32_t MaxForces = 28;
inline constexpr uint32_t MaxPlayerNumber = 27;

// Who plays a slot, as stored; a value other than these four is kept as it is.
enum class SlotController : uint32_t { User = 1, Computer = 2, Neutral = 3, Rescuable = 4 };

// A slot's race; every stored value other than 1 to 4 leaves it to the player.
enum class SlotRace : uint8_t { Picked, Human, Orc, Undead, NightElf };

enum class ScriptLanguage : uint8_t { Jass, Lua };

// One player slot of the lobby.
struct PlayerSlot {
    uint32_t player = 0; // the player number, from 0: bit `player` of a force's mask
    SlotController controller = SlotController::User;
    SlotRace race = SlotRace::Picked;
    bool fixedStart = false; // the start position is the slot's own, not drawn
    float startX = 0;        // the start position, in map coordinates
    float startY = 0;
    std::string name; // shown as the map's texts are: its "TRIGSTR_" reference resolved
};

// One force (team) of the lobby.
struct Force {
    uint32_t flags = 0;      // ForceAllied...
    uint32_t playerMask = 0; // bit n: player number n belongs to the force
    std::string name;        // shown as the map's texts are
};

// What the lobby offers of a map, from "war3map.w3i".
struct MapLobby {
    uint32_t formatVersion = 0;
    uint32_t mapFlags = 0;
    std::optional<GameVersion> savedWith; // format 27 and later
    std::optional<ScriptLanguage> script; // format 28 and later (a stored 0 or 1)
    std::vector<PlayerSlot> playerSlots;  // in stored order
    std::vector<Force> forces;            // in stored order

    bool customForces() const { return (mapFlags & MapFlagCustomForces) != 0; }
    bool fixedPlayerSettings() const { return (mapFlags & MapFlagFixedPlayerSettings) != 0; }
    bool melee() const { return (mapFlags & MapFlagMelee) != 0; }
    bool expansionRequired() const { return (mapFlags & MapFlagExpansionRequired) != 0; }

    // The index in forces of the force a slot belongs to: the first whose mask names its
    // player, else the first force; none when there is no force.
    std::optional<size_t> forceOf(const PlayerSlot& slot) const;
};

// Why the lobby of a "war3map.w3i" member could not be read.
enum class LobbyFault {
    UnknownFormat,       // a format version other than 18 and 25 to 33: its layout is not known
    CutShort,            // the member ends inside a field, or before the slots or forces it counts
    TooManySlots,        // more than MaxPlayerSlots
    PlayerNumberTooHigh, // a slot's player number above MaxPlayerNumber
    TooManyForces,       // more than MaxForces
};

// The faults in English, as MemberProblem::detail keeps them (UnknownFormat is no problem of
// the map: it has none).
inline constexpr const char* LobbyCutShortDetail =
    "cut short before the end of its player slots and forces";
inline constexpr const char* TooManySlotsDetail = "more than 28 player slots";
inline constexpr const char* PlayerNumberTooHighDetail = "a player number above 27";
inline constexpr const char* TooManyForcesDetail = "more than 28 forces";
const char* lobbyFaultDetail(LobbyFault fault);

// The lobby, or why there is none.
struct LobbyReading {
    std::optional<MapLobby> lobby;
    std::optional<LobbyFault> fault; // set exactly when lobby is not
};

// Reads the lobby of a "war3map.w3i" member, going on where walkInfoTexts(member) (walked)
// ended, with names resolved through strings (none: names as stored, cleaned as texts are).
//
// Format notes. After the loading-screen subtitle: for format 18, the prologue screen number
// (32-bit); from 25 on, the game data set (32-bit) and the prologue screen path (string). Then
// the prologue text, title and subtitle. From 25 on: the terrain fog (20 bytes), the weather
// (32-bit), the sound environment (string), the light environment tileset (1 byte), the water
// tint (4 bytes). From 28 on the script language (32-bit, 0 JASS, 1 Lua); from 29 the graphics
// modes, from 30 the game data version, from 32 two camera zooms, for 33 a third (32-bit each).
// Then the count of player slots (32-bit) and each slot: player number, controller, race,
// fixed start position (32-bit each), name (string), start x and y (floats), ally low and high
// priorities (32-bit each), from 31 on two more 32-bit words. Then the count of forces and each
// force: flags, player mask (32-bit each), name (string). Tables of upgrades, techs, random
// units and items follow, which the lobby does not need.
//
// The record may end early at three places, the game then taking none of what is missing:
// right after the prologue subtitle, right before the count of slots (no slots, no forces), or
// right before the count of forces (slots, no forces). Ending anywhere else is CutShort.
// Counts and player numbers beyond the named limits are refused before anything is allocated.
// Nothing outside member is read.
LobbyReading readLobby(std::span<const uint8_t> member, const InfoTexts& walked,
                       const TriggerStrings* strings);

} // namespace tolvane
