#pragma once

#include "mapinfo/lobby.h"
#include "mapinfo/lobby_facts.h"
#include "play/pe_version.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

// The lobby of a map as it is shown, with no window: its forces and slots, its least game
// version against the game the user has, its script.

// The colour the game gives a player number, red, green, blue: the twelve classic colours, the
// twelve that came with 24 players, then the neutral players' dark grey.
std::array<uint8_t, 3> playerColour(uint32_t player);

// One slot as the lobby lists it, each text in the language in use (the name as the map gives
// it).
struct ShownSlot {
    std::array<uint8_t, 3> colour{}; // the player's colour, red, green, blue
    std::string name;                // the slot's name, else "Joueur N" (N from 1)
    std::string controller;          // "Utilisateur", "Ordinateur", "Neutre", "Secourable"
    std::string race;                // "Humain"... or "Au choix" when the player picks it
    bool operator==(const ShownSlot&) const = default;
};

// A force and its slots, in stored order.
struct ShownForce {
    std::string name; // the force's name, else "Force N"
    std::vector<ShownSlot> playerSlots;
    bool operator==(const ShownForce&) const = default;
};

// The forces of the lobby with their slots, each slot under the force it belongs to
// (MapLobby::forceOf), forces without a slot left out. A map that leaves the teams to the
// players (custom forces off), or that holds no force, gives one group of every slot, named
// "Équipes au choix des joueurs" or "Joueurs".
std::vector<ShownForce> shownForces(const MapLobby& lobby);

// A game's version as the map's versions are compared with it: the program's version number.
GameVersion gameVersionOf(const VersionNumber& version);

// The game found from the Wine prefix in use, and its version (installedGameVersion); nothing
// when there is none, or its version cannot be read.
std::optional<GameVersion> installedGame();

// Whether a map of least version least cannot be loaded by the game of version game: only
// when both are known and the game is older.
bool cannotLoad(const std::optional<LeastVersion>& least, const std::optional<GameVersion>& game);

// The least game version as the facts line shows it: "1.31", and what raised it past its
// format's ("1.31 (script Lua)", "1.29 (plus de 12 joueurs)", "1.07 (extension)").
std::string shownLeastVersion(const LeastVersion& least);

// What the facts line says of a map the game cannot load: "Demande 1.32 ; votre jeu : 1.26".
std::string notPlayableText(const GameVersion& least, const GameVersion& game);

// The question "Tester la carte" asks before starting the game on such a map.
std::string notPlayableQuestion(const GameVersion& least, const GameVersion& game);

// A script language as shown: "JASS", "Lua"; from its catalogue key ("jass", "lua") too, empty
// for any other.
std::string_view shownScript(ScriptLanguage script);
std::string_view shownScriptOfKey(std::string_view key);

// The layout of a catalogued map (its key and computer slots) as shownLayout gives it; the key
// itself when it is no layout's.
std::string shownLayoutOfKey(std::string_view key, uint32_t computers);

} // namespace tolvane
