#include "mapinfo/lobby_facts.h"

#include "platform/decimal.h"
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

namespace {

// A count of a layout key: 1 to MaxPlayerSlots, plain decimal digits.
std::optional<uint32_t> keyCount(std::string_view text) {
    const std::optional<uint64_t> count = parseWholeNumber(text);
    if (!count || *count < 1 || *count > MaxPlayerSlots) {
        return std::nullopt;
    }
    return static_cast<uint32_t>(*count);
}

} // namespace

std::optional<TeamLayout> layoutOfKey(std::string_view key, uint32_t computers) {
    TeamLayout layout;
    layout.computers = computers;
    if (key == "none") {
        return layout;
    }
    if (key == "solo") {
        layout.kind = LayoutKind::Solo;
        layout.users = 1;
        return layout;
    }
    constexpr std::array<std::pair<std::string_view, LayoutKind>, 3> Prefixed = {{
        {"free-", LayoutKind::FreeTeams},
        {"coop-", LayoutKind::CoOp},
        {"ffa-", LayoutKind::FreeForAll},
    }};
    for (const auto& [prefix, kind] : Prefixed) {
        if (!key.starts_with(prefix)) {
            continue;
        }
        const std::optional<uint32_t> users = keyCount(key.substr(prefix.size()));
        if (!users || *users < (kind == LayoutKind::FreeForAll ? 3u : 2u)) {
            return std::nullopt;
        }
        layout.kind = kind;
        layout.users = *users;
        return layout;
    }
    std::vector<uint32_t> teams;
    uint32_t users = 0;
    for (size_t start = 0;;) {
        const size_t end = key.find('v', start);
        const std::optional<uint32_t> team =
            keyCount(key.substr(start, end == std::string_view::npos ? end : end - start));
        if (!team || users + *team > MaxPlayerSlots) {
            return std::nullopt;
        }
        teams.push_back(*team);
        users += *team;
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    if (teams.size() < 2) {
        return std::nullopt;
    }
    std::sort(teams.begin(), teams.end());
    layout.users = users;
    if (teams.size() >= 3 && teams.back() == 1) {
        layout.kind = LayoutKind::FreeForAll;
    } else {
        layout.kind = LayoutKind::Teams;
        layout.teams = std::move(teams);
    }
    return layout;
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

namespace {

struct CauseKey {
    LeastVersionCause cause;
    std::string_view key;
};
constexpr std::array<CauseKey, 4> CauseKeys = {{
    {LeastVersionCause::FormatVersion, "format"},
    {LeastVersionCause::Expansion, "expansion"},
    {LeastVersionCause::ManyPlayers, "players"},
    {LeastVersionCause::LuaScript, "lua"},
}};

uint32_t keyPart(uint32_t part, int shift) {
    return std::min(part, 255u) << shift;
}

} // namespace

std::string_view leastVersionCauseKey(LeastVersionCause cause) {
    for (const CauseKey& each : CauseKeys) {
        if (each.cause == cause) {
            return each.key;
        }
    }
    return {};
}

std::optional<LeastVersionCause> leastVersionCauseOfKey(std::string_view key) {
    for (const CauseKey& each : CauseKeys) {
        if (each.key == key) {
            return each.cause;
        }
    }
    return std::nullopt;
}

uint32_t gameVersionKey(const GameVersion& version) {
    return keyPart(version.major, 24) | keyPart(version.minor, 16) | keyPart(version.patch, 8) |
           keyPart(version.build, 0);
}

GameVersion gameVersionOfKey(uint32_t key) {
    return {key >> 24, (key >> 16) & 0xFF, (key >> 8) & 0xFF, key & 0xFF};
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
