#pragma once

#include "mapinfo/info_texts.h"
#include "mapinfo/lobby.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

// What a map's lobby comes to, each by one rule: the players as the lobby counts them, the team
// layout, the least game version that loads the map.

// The map's players: its user slots (controller User). Computer slots are filled by the game,
// neutral and rescuable ones are nobody's to take.
uint32_t userSlotCount(const MapLobby& lobby);

// The slots the game fills itself (controller Computer).
uint32_t computerSlotCount(const MapLobby& lobby);

// How the user slots are set out in teams.
enum class LayoutKind {
    NoUsers,    // no user slot
    Solo,       // one user slot
    FreeTeams,  // the players form the teams: custom forces off, or the map holds no force
    CoOp,       // one force holds every user slot
    FreeForAll, // three forces or more, each holding one user slot
    Teams,      // the other ways: the user slots of each force, "5v5", "1v11"
};

// The team layout of a map, by this rule. Users and computers are counted as userSlotCount and
// computerSlotCount count them. No user slot: NoUsers; one: Solo. Otherwise, when custom
// forces are off or there is no force: FreeTeams. Otherwise each user slot is counted in its
// force (MapLobby::forceOf) and the forces that hold none are left out: one force left is
// CoOp, three or more of one user each are FreeForAll, anything else is Teams with the counts
// in ascending order (so that "1v11" and "11v1" are one layout).
struct TeamLayout {
    LayoutKind kind = LayoutKind::NoUsers;
    std::vector<uint32_t> teams; // Teams: the user slots of each force, ascending
    uint32_t users = 0;
    uint32_t computers = 0;

    bool operator==(const TeamLayout&) const = default;
};
TeamLayout teamLayout(const MapLobby& lobby);

// The layout as a filter matches it, the same in every language and whatever computer slots
// come with it: "5v5", "3v3v3v3", "coop-8", "ffa-4", "free-8", "solo", "none".
std::string layoutKey(const TeamLayout& layout);

// The layout of a key as layoutKey writes it, with computers computer slots beside it; a key of
// teams may list them in any order ("11v1" is "1v11"). Nothing for a text that is no such key:
// every count a plain decimal number from 1 to MaxPlayerSlots without a leading zero, at least
// two users for "coop-", "ffa-" and "free-", at least three forces for "ffa-", two teams or more
// and at least two users in all for teams, and no more users than MaxPlayerSlots in all.
std::optional<TeamLayout> layoutOfKey(std::string_view key, uint32_t computers = 0);

// The layout as a person reads it, in the language in use: "5v5", "co-op 8", "free-for-all 4",
// "teams free (8)", with the computer slots after it ("5v5 + 2 computers").
std::string shownLayout(const TeamLayout& layout);

// What sets the least game version of a map.
enum class LeastVersionCause {
    FormatVersion, // the format of "war3map.w3i"
    Expansion,     // the map requires the expansion (MapFlagExpansionRequired)
    ManyPlayers,   // more than 12 player slots, or a player number above 11
    LuaScript,     // the map's script is Lua
};

struct LeastVersion {
    GameVersion version;
    LeastVersionCause cause;

    bool operator==(const LeastVersion&) const = default;
};

// The least game version that can load the map, by this table. The format version gives the
// start: 18 every version (1.00); 25 the expansion (1.07); 26 to 28 1.31; 29 and 30, which only
// test versions between 1.31 and 1.32 wrote, 1.32; 31 1.32; 32 and 33 2.0.3. The map raises it
// to 1.07 when it requires the expansion, to 1.29 with more than 12 player slots or a player
// number above 11, to 1.31 with a Lua script. The cause is what gave the highest version, the
// format first when two give the same. None for a format version not in the table.
std::optional<LeastVersion> leastGameVersion(const MapLobby& lobby);

// A cause as the command-line tool's JSON and the catalogue name it: "format", "expansion",
// "players", "lua".
std::string_view leastVersionCauseKey(LeastVersionCause cause);
std::optional<LeastVersionCause> leastVersionCauseOfKey(std::string_view key);

// A game version as one number that orders as the versions do, for the catalogue: each part
// in 8 bits, major first, a part above 255 counting as 255. Every version of the least-version
// table survives the round trip; a game's own version (whose build runs to thousands) keeps its
// order against them: a least version v loads in a game g exactly when gameVersionKey(v) <=
// gameVersionKey(g). 0 is no version.
uint32_t gameVersionKey(const GameVersion& version);
GameVersion gameVersionOfKey(uint32_t key);

// A game version as the game writes it: "1.07", "1.31.1", "2.0.3". Before 2, the minor number
// has two digits; the patch number is shown when it is not 0; the build number is never shown.
std::string gameVersionText(const GameVersion& version);

} // namespace tolvane
