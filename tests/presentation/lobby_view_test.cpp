#include "presentation/lobby_view.h"
#include "presentation/summary_texts.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

MapLobby sampleLobby() {
    MapLobby lobby;
    lobby.formatVersion = 31;
    lobby.mapFlags = MapFlagCustomForces;
    lobby.playerSlots = {
        {0, SlotController::User, SlotRace::Human, true, 0, 0, "Ana"},
        {13, SlotController::User, SlotRace::Picked, false, 0, 0, ""},
        {2, SlotController::Computer, SlotRace::Undead, true, 0, 0, "Creeps"},
        {25, SlotController::Rescuable, SlotRace::NightElf, true, 0, 0, "Villagers"},
    };
    // Player 2 is in no force's mask: it goes to the first force. The third force holds nobody.
    lobby.forces = {{ForceAllied, 0x0001, "West"}, {0, 0x2000 | 1u << 25, ""}, {0, 0x10, "Empty"}};
    return lobby;
}

TEST(LobbyView, EachForceListsItsSlotsAsTheLobbyShowsThem) {
    const std::vector<ShownForce> forces = shownForces(sampleLobby());
    const std::vector<ShownForce> expected = {
        {"West",
         {{{0xFF, 0x03, 0x03}, "Ana", "Utilisateur", "Humain"},
          {{0x1C, 0xE6, 0xB9}, "Creeps", "Ordinateur", "Mort-vivant"}}},
        {"Force 2",
         {{{0x00, 0x00, 0xC3}, "Joueur 14", "Utilisateur", "Au choix"},
          {{0x30, 0x30, 0x30}, "Villagers", "Secourable", "Elfe de la nuit"}}},
    };
    EXPECT_EQ(forces, expected);

    // Teams left to the players: one group of every slot, in stored order.
    MapLobby free = sampleLobby();
    free.mapFlags = MapFlagMelee;
    const std::vector<ShownForce> chosen = shownForces(free);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].name, "Équipes au choix des joueurs");
    ASSERT_EQ(chosen[0].playerSlots.size(), 4u);
    EXPECT_EQ(chosen[0].playerSlots[1].name, "Joueur 14");
    free.forces.clear();
    EXPECT_EQ(shownForces(free).at(0).name, "Joueurs");
    free.playerSlots.clear();
    EXPECT_TRUE(shownForces(free).empty());
}

TEST(LobbyView, TheFactsLineMarksAMapTheGameCannotLoadAndClaimsNothingWithoutAGame) {
    MapSummary summary;
    summary.opened = true;
    summary.lobby = sampleLobby();
    summary.lobby->script = ScriptLanguage::Lua;
    summary.lobby->savedWith = GameVersion{1, 32, 10, 18820};
    summary.facts.maxPlayers = 7; // the header's figure, which the lobby's count replaces
    const std::string common = "Joueurs max : 2   Équipes : 1v1 + 1 ordinateur   ";
    EXPECT_EQ(factsLine(summary), common + "Jeu requis : 1.32   Script : Lua   Enregistrée avec : "
                                           "1.32.10   Aperçu personnalisé : non");
    // Said first, where the narrowest window still shows it.
    EXPECT_EQ(factsLine(summary, GameVersion{1, 26, 0, 6401}),
              "Demande 1.32 ; votre jeu : 1.26   " + common +
                  "Script : Lua   Enregistrée avec : 1.32.10   Aperçu personnalisé : non");
    // A game as recent, or more recent (its build past what the key holds): loadable.
    for (const GameVersion game : {GameVersion{1, 32, 0, 0}, GameVersion{1, 32, 10, 18820}}) {
        EXPECT_EQ(factsLine(summary, game), factsLine(summary));
    }

    // What raised the least version is said.
    summary.lobby->formatVersion = 25;
    EXPECT_EQ(shownFacts(summary)[2], (ShownFact{"Jeu requis : ", "1.31 (script Lua)"}));
    summary.lobby->script = ScriptLanguage::Jass;
    EXPECT_EQ(shownFacts(summary)[2], (ShownFact{"Jeu requis : ", "1.29 (plus de 12 joueurs)"}));

    EXPECT_FALSE(cannotLoad(std::nullopt, GameVersion{1, 0, 0, 0}));
    EXPECT_FALSE(
        cannotLoad(LeastVersion{{2, 0, 3, 0}, LeastVersionCause::FormatVersion}, std::nullopt));
}

} // namespace
} // namespace tolvane
