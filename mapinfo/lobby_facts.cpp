#include "mapinfo/lobby_facts.h"

#include "platform/i18n.h"

#include <algorithm>
#include <array>

namespace tolvane {
namespace {

// The most player slots, and the highest player number, of the game before 1.29.
constexpr size_t ClassicMaxSlots = 12;
constexpr uint32_t ClassicMaxPlayerNumber = 11;

constexpr GameVersion EveryVersion{1, 0, 0, 0};
constexpr GameVersion ExpansionRelease{1, 7, 0, 0};
constexpr GameVersion ManyPlayersRelease{1, 29, 0, 0};
constexpr GameVersion LuaRelease{1, 31, 0, 0};

// The least game version of each format version; a format version outside it has none.
struct FormatRelease {
    uint32_t firstFormat;
    uint32_t lastFormat;
    GameVersion version;
};
constexpr std::array<FormatRelease, 6> FormatReleases = {{
    {18, 18, EveryVersion},
    {25, 25, ExpansionRelease},
    {26, 28, {1, 31, 0, 0}},
    {29, 30, {1, 32, 0, 0}},
    {31, 31, {1, 32, 0, 0}},
    {32, 33, {2, 0, 3, 0}},
}};

uint32_t slotsOf(const MapLobby& lobby, SlotController controller) {
    return static_cast<uint32_t>(std::count_if(
        lobby.playerSlots.begin(), lobby.playerSlots.end(),
        [controller](const PlayerSlot& slot) { return slot.controller == controller; }));
}

// The user slots of each force that holds any, ascending.
std::vector<uint32_t> usersPerForce(const MapLobby& lobby) {
    std::vector<uint32_t> perForce(lobby.forces.size(), 0);
    for (const PlayerSlot& slot : lobby.playerSlots) {
        if (slot.controller == SlotController::User) {
            ++perForce[*lobby.forceOf(slot)];
        }
    }
    std::erase(perForce, 0u);
    std::sort(perForce.begin(), perForce.end());
    return perForce;
}

bool manyPlayers(const MapLobby& lobby) {
    return lobby.playerSlots.size() > ClassicMaxSlots ||
           std::any_of(lobby.playerSlots.begin(), lobby.playerSlots.end(),
                       [](const PlayerSlot& slot) { return slot.player > ClassicMaxPlayerNumber; });
}

std::string teamsText(const std::vector<uint32_t>& teams) {
    std::string text;
    for (const uint32_t users : teams) {
        text += (text.empty() ? "" : "v") + std::to_string(users);
    }
    return text;
}

} // namespace

uint32_t userSlotCount(const MapLobby& lobby) {
    return slotsOf(lobby, SlotController::User);
}

uint32_t computerSlotCount(const MapLobby& lobby) {
    return slotsOf(lobby, SlotController::Computer);
}

TeamLayout teamLayout(const MapLobby& lobby) {
    TeamLayout layout;
    layout.users = userSlotCount(lobby);
    layout.computers = computerSlotCount(lobby);
    if (layout.users == 0) {
        layout.kind = LayoutKind::NoUsers;
    } else if (layout.users == 1) {
        layout.kind = LayoutKind::Solo;
    } else if (!lobby.customForces() || lobby.forces.empty()) {
        layout.kind = LayoutKind::FreeTeams;
    } else if (std::vector<uint32_t> teams = usersPerForce(lobby); teams.size() == 1) {
        layout.kind = LayoutKind::CoOp;
    } else if (teams.size() >= 3 && teams.back() == 1) {
        layout.kind = LayoutKind::FreeForAll;
    } else {
        layout.kind = LayoutKind::Teams;
        layout.teams = std::move(teams);
    }
    return layout;
}

std::string layoutKey(const TeamLayout& layout) {
    const std::string users = std::to_string(layout.users);
    switch (layout.kind) {
    case LayoutKind::NoUsers:
        return "none";
    case LayoutKind::Solo:
        return "solo";
    case LayoutKind::FreeTeams:
        return "free-" + users;
    case LayoutKind::CoOp:
        return "coop-" + users;
    case LayoutKind::FreeForAll:
        return "ffa-" + users;
    case LayoutKind::Teams:
        return teamsText(layout.teams);
    }
    return "";
}

std::string shownLayout(const TeamLayout& layout) {
    std::string shown;
    switch (layout.kind) {
    case LayoutKind::NoUsers:
        shown = translate("aucun joueur");
        break;
    case LayoutKind::Solo:
        shown = translate("un joueur");
        break;
    case LayoutKind::FreeTeams:
        shown = translateFormat("équipes libres (%1$s)", layout.users);
        break;
    case LayoutKind::CoOp:
        shown = translateFormat("coop à %1$s", layout.users);
        break;
    case LayoutKind::FreeForAll:
        shown = translateFormat("chacun pour soi à %1$s", layout.users);
        break;
    case LayoutKind::Teams:
        shown = teamsText(layout.teams);
        break;
    }
    if (layout.computers == 0) {
        return shown;
    }
    return translatePluralFormat("%1$s + %2$s ordinateur", "%1$s + %2$s ordinateurs",
                                 layout.computers, shown, layout.computers);
}

std::optional<LeastVersion> leastGameVersion(const MapLobby& lobby) {
    const auto release = std::find_if(FormatReleases.begin(), FormatReleases.end(),
                                      [&lobby](const FormatRelease& entry) {
                                          return lobby.formatVersion >= entry.firstFormat &&
                                                 lobby.formatVersion <= entry.lastFormat;
                                      });
    if (release == FormatReleases.end()) {
        return std::nullopt;
    }
    LeastVersion least{release->version, LeastVersionCause::FormatVersion};
    const auto raise = [&least](bool applies, GameVersion version, LeastVersionCause cause) {
        if (applies && version > least.version) {
            least = {version, cause};
        }
    };
    raise(lobby.expansionRequired(), ExpansionRelease, LeastVersionCause::Expansion);
    raise(manyPlayers(lobby), ManyPlayersRelease, LeastVersionCause::ManyPlayers);
    raise(lobby.script == ScriptLanguage::Lua, LuaRelease, LeastVersionCause::LuaScript);
    return least;
}

std::string gameVersionText(const GameVersion& version) {
    std::string minor = std::to_string(version.minor);
    if (version.major < 2 && minor.size() < 2) {
        minor.insert(0, 1, '0');
    }
    std::string text = std::to_string(version.major) + "." + minor;
    if (version.patch != 0) {
        text += "." + std::to_string(version.patch);
    }
    return text;
}

} // namespace tolvane
