#include "presentation/lobby_view.h"

#include "platform/i18n.h"
#include "play/play.h"

#include <algorithm>

namespace tolvane {
namespace {

using Rgb = std::array<uint8_t, 3>;

// The colours of player numbers 0 to 23; the neutral players (24 to 27) are NeutralColour.
constexpr std::array<Rgb, 24> PlayerColours = {{
    {0xFF, 0x03, 0x03}, // red
    {0x00, 0x42, 0xFF}, // blue
    {0x1C, 0xE6, 0xB9}, // teal
    {0x54, 0x00, 0x81}, // purple
    {0xFF, 0xFC, 0x01}, // yellow
    {0xFE, 0x8A, 0x0E}, // orange
    {0x20, 0xC0, 0x00}, // green
    {0xE5, 0x5B, 0xB0}, // pink
    {0x95, 0x96, 0x97}, // grey
    {0x7E, 0xBF, 0xF1}, // light blue
    {0x10, 0x62, 0x46}, // dark green
    {0x4E, 0x2A, 0x04}, // brown
    {0x9B, 0x00, 0x00}, // maroon
    {0x00, 0x00, 0xC3}, // navy
    {0x00, 0xEA, 0xFF}, // turquoise
    {0xBE, 0x00, 0xFE}, // violet
    {0xEB, 0xCD, 0x87}, // wheat
    {0xF8, 0xA4, 0x8B}, // peach
    {0xBF, 0xFF, 0x80}, // mint
    {0xDC, 0xB9, 0xEB}, // lavender
    {0x28, 0x28, 0x28}, // coal
    {0xEB, 0xF0, 0xFF}, // snow
    {0x00, 0x78, 0x1E}, // emerald
    {0xA4, 0x6F, 0x33}, // peanut
}};
constexpr Rgb NeutralColour = {0x30, 0x30, 0x30};

std::string controllerText(SlotController controller) {
    switch (controller) {
    case SlotController::User:
        // TRANSLATORS: a lobby slot that a person plays.
        return translate("Utilisateur");
    case SlotController::Computer:
        return translate("Ordinateur");
    case SlotController::Neutral:
        return translate("Neutre");
    case SlotController::Rescuable:
        // TRANSLATORS: a lobby slot whose units join the player who rescues them.
        return translate("Secourable");
    }
    return translateFormat("contrôleur %1$s", static_cast<uint32_t>(controller));
}

std::string raceText(SlotRace race) {
    switch (race) {
    case SlotRace::Human:
        return translate("Humain");
    case SlotRace::Orc:
        return translate("Orc");
    case SlotRace::Undead:
        return translate("Mort-vivant");
    case SlotRace::NightElf:
        return translate("Elfe de la nuit");
    case SlotRace::Picked:
        break;
    }
    // TRANSLATORS: the race of a lobby slot that the player picks.
    return translate("Au choix");
}

ShownSlot shownSlot(const PlayerSlot& slot) {
    return {playerColour(slot.player),
            slot.name.empty() ? translateFormat("Joueur %1$s", slot.player + 1) : slot.name,
            controllerText(slot.controller), raceText(slot.race)};
}

} // namespace

std::array<uint8_t, 3> playerColour(uint32_t player) {
    return player < PlayerColours.size() ? PlayerColours[player] : NeutralColour;
}

std::vector<ShownForce> shownForces(const MapLobby& lobby) {
    if (!lobby.customForces() || lobby.forces.empty()) {
        ShownForce all{lobby.forces.empty() ? translate("Joueurs")
                                            : translate("Équipes au choix des joueurs"),
                       {}};
        for (const PlayerSlot& slot : lobby.playerSlots) {
            all.playerSlots.push_back(shownSlot(slot));
        }
        return all.playerSlots.empty() ? std::vector<ShownForce>{} : std::vector<ShownForce>{all};
    }
    std::vector<ShownForce> forces;
    for (size_t i = 0; i < lobby.forces.size(); ++i) {
        const std::string& name = lobby.forces[i].name;
        forces.push_back({name.empty() ? translateFormat("Force %1$s", i + 1) : name, {}});
    }
    for (const PlayerSlot& slot : lobby.playerSlots) {
        forces[*lobby.forceOf(slot)].playerSlots.push_back(shownSlot(slot));
    }
    std::erase_if(forces, [](const ShownForce& force) { return force.playerSlots.empty(); });
    return forces;
}

GameVersion gameVersionOf(const VersionNumber& version) {
    return {version.major, version.minor, version.build, version.revision};
}

std::optional<GameVersion> installedGame() {
    const std::optional<VersionNumber> version = installedGameVersion();
    return version ? std::optional(gameVersionOf(*version)) : std::nullopt;
}

bool cannotLoad(const std::optional<LeastVersion>& least, const std::optional<GameVersion>& game) {
    return least && game && gameVersionKey(least->version) > gameVersionKey(*game);
}

std::string shownLeastVersion(const LeastVersion& least) {
    const std::string version = gameVersionText(least.version);
    switch (least.cause) {
    case LeastVersionCause::FormatVersion:
        break;
    case LeastVersionCause::Expansion:
        return translateFormat("%1$s (extension)", version);
    case LeastVersionCause::ManyPlayers:
        return translateFormat("%1$s (plus de 12 joueurs)", version);
    case LeastVersionCause::LuaScript:
        return translateFormat("%1$s (script Lua)", version);
    }
    return version;
}

std::string notPlayableText(const GameVersion& least, const GameVersion& game) {
    return translateFormat("Demande %1$s ; votre jeu : %2$s", gameVersionText(least),
                           gameVersionText(game));
}

std::string notPlayableQuestion(const GameVersion& least, const GameVersion& game) {
    return translateFormat("Cette carte demande le jeu en version %1$s, et le vôtre est en "
                           "version %2$s : il ne la chargera sans doute pas. Lancer le jeu quand "
                           "même ?",
                           gameVersionText(least), gameVersionText(game));
}

std::string_view shownScript(ScriptLanguage script) {
    return script == ScriptLanguage::Lua ? "Lua" : "JASS";
}

std::string_view shownScriptOfKey(std::string_view key) {
    if (key == "lua") {
        return shownScript(ScriptLanguage::Lua);
    }
    return key == "jass" ? shownScript(ScriptLanguage::Jass) : std::string_view();
}

std::string shownLayoutOfKey(std::string_view key, uint32_t computers) {
    const std::optional<TeamLayout> layout = layoutOfKey(key, computers);
    return layout ? shownLayout(*layout) : std::string(key);
}

} // namespace tolvane
