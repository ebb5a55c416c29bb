#include "mapinfo/lobby.h"
#include "mapinfo/lobby_facts.h"
#include "mapinfo/summary.h"
#include "tests/mapinfo/map_fixture.h"
#include "tests/support/map_members.h"
#include "tests/support/test_paths.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace tolvane {
namespace {

using test::buildW3i;
using test::W3iFields;
using test::W3iForce;
using test::W3iSlot;

const std::array<std::string, 7> Texts = {"Arena", "Someone", "Fight",   "1-4",
                                          "Load",  "Title",   "Subtitle"};

// Two users and a computer in two forces, the computer with a name of colour codes.
W3iFields sampleFields() {
    W3iFields fields;
    fields.mapFlags = MapFlagCustomForces | MapFlagFixedPlayerSettings;
    fields.gameVersion = {2, 0, 2, 22793};
    fields.scriptLanguage = 1;
    fields.playerSlots = {
        {0, 1, 1, 1, "Red", 100.5f, -200.25f},
        {3, 1, 7, 0, "Blue", 0.0f, 64.0f},
        {11, 2, 4, 1, "|cffff0000Creeps|r", -8.0f, 8.0f},
    };
    fields.forces = {{ForceAllied | ForceSharedVision, 0x0009, "Heroes"},
                     {ForceAlliedVictory, 0x0800, "Monsters"}};
    return fields;
}

LobbyReading readBuilt(const std::vector<uint8_t>& member) {
    return readLobby(member, walkInfoTexts(member), nullptr);
}

class LobbyVersions : public testing::TestWithParam<uint32_t> {};

TEST_P(LobbyVersions, ReadsSlotsForcesFlagsAndTheFieldsOfTheVersion) {
    const uint32_t version = GetParam();
    const std::vector<uint8_t> member = buildW3i(version, Texts, "Load.mdx", sampleFields());
    const LobbyReading reading = readBuilt(member);
    ASSERT_TRUE(reading.lobby) << lobbyFaultDetail(*reading.fault);
    EXPECT_FALSE(reading.fault);
    const MapLobby& lobby = *reading.lobby;
    EXPECT_EQ(lobby.formatVersion, version);
    EXPECT_TRUE(lobby.customForces());
    EXPECT_TRUE(lobby.fixedPlayerSettings());
    EXPECT_FALSE(lobby.melee());
    EXPECT_FALSE(lobby.expansionRequired());
    EXPECT_EQ(lobby.savedWith,
              version >= 27 ? std::optional(GameVersion{2, 0, 2, 22793}) : std::nullopt);
    EXPECT_EQ(lobby.script, version >= 28 ? std::optional(ScriptLanguage::Lua) : std::nullopt);

    ASSERT_EQ(lobby.playerSlots.size(), 3u);
    const PlayerSlot& red = lobby.playerSlots[0];
    EXPECT_EQ(red.player, 0u);
    EXPECT_EQ(red.controller, SlotController::User);
    EXPECT_EQ(red.race, SlotRace::Human);
    EXPECT_TRUE(red.fixedStart);
    EXPECT_EQ(red.startX, 100.5f);
    EXPECT_EQ(red.startY, -200.25f);
    EXPECT_EQ(red.name, "Red");
    const PlayerSlot& blue = lobby.playerSlots[1];
    EXPECT_EQ(blue.player, 3u);
    EXPECT_EQ(blue.race, SlotRace::Picked); // 7 is no race
    EXPECT_FALSE(blue.fixedStart);
    EXPECT_EQ(blue.startY, 64.0f);
    const PlayerSlot& creeps = lobby.playerSlots[2];
    EXPECT_EQ(creeps.player, 11u);
    EXPECT_EQ(creeps.controller, SlotController::Computer);
    EXPECT_EQ(creeps.race, SlotRace::NightElf);
    EXPECT_EQ(creeps.name, "Creeps");

    ASSERT_EQ(lobby.forces.size(), 2u);
    EXPECT_EQ(lobby.forces[0].flags, ForceAllied | ForceSharedVision);
    EXPECT_EQ(lobby.forces[0].playerMask, 0x0009u);
    EXPECT_EQ(lobby.forces[0].name, "Heroes");
    EXPECT_EQ(lobby.forces[1].name, "Monsters");
    EXPECT_EQ(lobby.forceOf(blue), 0u);
    EXPECT_EQ(lobby.forceOf(creeps), 1u);
}

INSTANTIATE_TEST_SUITE_P(Formats, LobbyVersions,
                         testing::Values(18u, 25u, 26u, 27u, 28u, 29u, 30u, 31u, 32u, 33u));

// The member cut at every length: it may end after the prologue, before the slots' count and
// before the forces' count, and anywhere in the tables after the forces; elsewhere it is cut
// short.
TEST(Lobby, AMemberCutShortIsAFaultExceptWhereTheRecordMayEnd) {
    for (const uint32_t version : {18u, 25u, 28u, 31u, 33u}) {
        test::W3iPlaces places;
        const std::vector<uint8_t> full =
            buildW3i(version, Texts, "Load.mdx", sampleFields(), &places);
        for (size_t length = 0; length <= full.size(); ++length) {
            SCOPED_TRACE("version " + std::to_string(version) + " length " +
                         std::to_string(length));
            const std::vector<uint8_t> member(full.begin(),
                                              full.begin() + static_cast<std::ptrdiff_t>(length));
            const LobbyReading reading = readBuilt(member);
            const bool noSlots = length == places.prologueEnd || length == places.slotCount;
            const bool noForces = length == places.forceCount;
            if (!noSlots && !noForces && length < places.forcesEnd) {
                EXPECT_EQ(reading.fault, LobbyFault::CutShort);
                EXPECT_FALSE(reading.lobby);
                continue;
            }
            ASSERT_TRUE(reading.lobby);
            EXPECT_EQ(reading.lobby->playerSlots.size(), noSlots ? 0u : 3u);
            EXPECT_EQ(reading.lobby->forces.size(), noSlots || noForces ? 0u : 2u);
        }
    }
}

TEST(Lobby, CountsAndPlayerNumbersBeyondTheLimitsAreFaults) {
    struct Case {
        size_t slots;
        uint32_t lastPlayer;
        size_t forces;
        std::optional<LobbyFault> fault;
    };
    const Case cases[] = {
        {28, 27, 28, std::nullopt},
        {29, 0, 1, LobbyFault::TooManySlots},
        {1, 28, 1, LobbyFault::PlayerNumberTooHigh},
        {1, 0xFFFFFFFF, 1, LobbyFault::PlayerNumberTooHigh},
        {2, 0, 29, LobbyFault::TooManyForces},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.slots) + " slots, " + std::to_string(c.forces) + " forces");
        W3iFields fields;
        fields.playerSlots.assign(c.slots, W3iSlot{});
        fields.playerSlots.back().player = c.lastPlayer;
        fields.forces.assign(c.forces, W3iForce{});
        const LobbyReading reading = readBuilt(buildW3i(31, Texts, "", fields));
        EXPECT_EQ(reading.fault, c.fault);
        EXPECT_EQ(reading.lobby.has_value(), !c.fault);
    }
    // A count far beyond the limit is refused before anything is allocated for it.
    test::W3iPlaces places;
    std::vector<uint8_t> member = buildW3i(25, Texts, "", {}, &places);
    for (size_t i = 0; i < 4; ++i) {
        member[places.slotCount + i] = 0xFF;
    }
    EXPECT_EQ(readBuilt(member).fault, LobbyFault::TooManySlots);
}

TEST(Lobby, FormatsOfUnknownLayoutAreNotRead) {
    for (const uint32_t version : {0u, 17u, 19u, 24u, 34u}) {
        std::vector<uint8_t> member = buildW3i(25, Texts);
        member[0] = static_cast<uint8_t>(version);
        const LobbyReading reading = readBuilt(member);
        EXPECT_EQ(reading.fault, LobbyFault::UnknownFormat) << version;
        EXPECT_FALSE(reading.lobby);
    }
    EXPECT_EQ(readBuilt({25, 0, 0}).fault, LobbyFault::CutShort);
}

TEST(Lobby, NamesAreResolvedAndShownAsTheTextsAre) {
    W3iFields fields;
    fields.playerSlots = {{0, 1, 0, 1, "TRIGSTR_012"}, {1, 1, 0, 1, "TRIGSTR_99"}};
    fields.forces = {{0, 0xFF, "TRIGSTR_7"}};
    const std::vector<uint8_t> member = buildW3i(31, Texts, "", fields);
    const std::string wts = test::buildWts({{12, "|cff00ff00Green|r"}, {7, "Allies"}});
    const TriggerStrings strings{wts};
    const LobbyReading reading = readLobby(member, walkInfoTexts(member), &strings);
    ASSERT_TRUE(reading.lobby);
    EXPECT_EQ(reading.lobby->playerSlots[0].name, "Green");
    EXPECT_EQ(reading.lobby->playerSlots[1].name, "TRIGSTR_99"); // no such entry
    EXPECT_EQ(reading.lobby->forces[0].name, "Allies");
}

TEST(Lobby, ASlotNoForceNamesBelongsToTheFirstOneTheFirstOfTwoTakesIt) {
    MapLobby lobby;
    lobby.forces = {{0, 0x2, "A"}, {0, 0x6, "B"}, {0, 0x8, "C"}};
    PlayerSlot slot;
    const std::pair<uint32_t, size_t> cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {27, 0}};
    for (const auto& [player, force] : cases) {
        slot.player = player;
        EXPECT_EQ(lobby.forceOf(slot), force) << player;
    }
    EXPECT_FALSE(MapLobby{}.forceOf(slot));
}

// A lobby of users and computers in forces given by their masks.
MapLobby lobbyOf(uint32_t flags, const std::vector<SlotController>& controllers,
                 const std::vector<uint32_t>& masks) {
    MapLobby lobby;
    lobby.formatVersion = 25;
    lobby.mapFlags = flags;
    for (uint32_t player = 0; player < controllers.size(); ++player) {
        PlayerSlot slot;
        slot.player = player;
        slot.controller = controllers[player];
        lobby.playerSlots.push_back(slot);
    }
    for (const uint32_t mask : masks) {
        lobby.forces.push_back({0, mask, ""});
    }
    return lobby;
}

TEST(TeamLayout, FollowsTheUserSlotsPerForce) {
    constexpr auto U = SlotController::User;
    constexpr auto C = SlotController::Computer;
    constexpr auto N = SlotController::Neutral;
    constexpr uint32_t Custom = MapFlagCustomForces;
    struct Case {
        uint32_t flags;
        std::vector<SlotController> slots;
        std::vector<uint32_t> masks;
        const char* key;
        const char* shown;
    };
    const Case cases[] = {
        {Custom, {U, U, U, U, U, U}, {0x07, 0x38}, "3v3", "3v3"},
        {Custom,
         {U, U, U, U, U, U, U, U, U, U, C, C},
         {0x41F, 0xBE0},
         "5v5",
         "5v5 + 2 ordinateurs"},
        {Custom, {U, U, U, U, U, U, U, U, U, U, U, U}, {0xFFE, 0x001}, "1v11", "1v11"},
        {Custom, {U, U, U, U}, {0x1, 0x2, 0x4, 0x8}, "ffa-4", "chacun pour soi à 4"},
        {Custom, {U, U}, {0x1, 0x2}, "1v1", "1v1"},
        {Custom,
         {U, U, U, U, U, U, U, U, U, U, C},
         {0x3FF, 0x400},
         "coop-10",
         "coop à 10 + 1 ordinateur"},
        {Custom, {U, U, U, N}, {0xF, 0x0}, "coop-3", "coop à 3"}, // a force without users
        {MapFlagMelee, {U, U}, {0xFFFFFFFF}, "free-2", "équipes libres (2)"},
        {MapFlagMelee, {U, U, U, U}, {0x3, 0xC}, "free-4", "équipes libres (4)"},
        {Custom, {U, U, C}, {}, "free-2", "équipes libres (2) + 1 ordinateur"},
        {Custom, {U, C}, {0x1, 0x2}, "solo", "un joueur + 1 ordinateur"},
        {Custom, {C, N}, {0x3}, "none", "aucun joueur + 1 ordinateur"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const TeamLayout layout = teamLayout(lobbyOf(c.flags, c.slots, c.masks));
        EXPECT_EQ(layoutKey(layout), c.key);
        EXPECT_EQ(shownLayout(layout), c.shown);
        // The catalogue keeps the key and the computers: they give the layout back.
        EXPECT_EQ(layoutOfKey(c.key, layout.computers), layout);
    }
    const TeamLayout fiveFive =
        teamLayout(lobbyOf(Custom, {U, U, U, U, U, U, U, U, U, U, C, C}, {0x41F, 0xBE0}));
    EXPECT_EQ(fiveFive.kind, LayoutKind::Teams);
    EXPECT_EQ(fiveFive.teams, (std::vector<uint32_t>{5, 5}));
    EXPECT_EQ(fiveFive.users, 10u);
    EXPECT_EQ(fiveFive.computers, 2u);
}

TEST(TeamLayout, AKeyAsAUserTypesItIsOneLayoutOrNone) {
    struct Case {
        const char* typed;
        const char* key; // nullptr: no layout
    };
    const Case cases[] = {
        {"5v5", "5v5"},
        {"11v1", "1v11"},
        {"2v3v2", "2v2v3"},
        {"1v1v1", "ffa-3"},
        {"1v1", "1v1"},
        {"coop-10", "coop-10"},
        {"ffa-4", "ffa-4"},
        {"free-28", "free-28"},
        {"solo", "solo"},
        {"none", "none"},
        {"", nullptr},
        {"5x5", nullptr},
        {"5", nullptr},
        {"5v", nullptr},
        {"v5", nullptr},
        {"5vv5", nullptr},
        {"0v5", nullptr},
        {"05v5", nullptr},
        {"+5v5", nullptr},
        {"5V5", nullptr},
        {" 5v5", nullptr},
        {"20v9", nullptr}, // more users than a map has slots
        {"coop-1", nullptr},
        {"coop-", nullptr},
        {"coop-29", nullptr},
        {"ffa-2", nullptr},
        {"free-1", nullptr},
        {"Solo", nullptr},
        {"99999999999v1", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::optional<TeamLayout> layout = layoutOfKey(c.typed);
        ASSERT_EQ(layout.has_value(), c.key != nullptr);
        if (layout) {
            EXPECT_EQ(layoutKey(*layout), c.key);
        }
    }
}

TEST(GameVersionKey, OrdersAsTheVersionsAndKeepsTheTablesVersions) {
    const std::vector<GameVersion> ordered = {
        {1, 0, 0, 0},  {1, 7, 0, 0},     {1, 26, 0, 6401}, {1, 29, 0, 0},
        {1, 31, 0, 0}, {1, 31, 1, 0},    {1, 32, 0, 0},    {1, 32, 10, 18820},
        {2, 0, 3, 0},  {2, 0, 3, 22978}, {300, 1, 0, 0}};
    for (size_t i = 0; i + 1 < ordered.size(); ++i) {
        EXPECT_LT(gameVersionKey(ordered[i]), gameVersionKey(ordered[i + 1])) << i;
    }
    for (const GameVersion& version :
         {GameVersion{1, 0, 0, 0}, GameVersion{1, 7, 0, 0}, GameVersion{1, 29, 0, 0},
          GameVersion{1, 32, 0, 0}, GameVersion{2, 0, 3, 0}}) {
        EXPECT_EQ(gameVersionOfKey(gameVersionKey(version)), version);
    }
    // A game whose build runs past 255 loads exactly what its version loads.
    EXPECT_LE(gameVersionKey({1, 32, 0, 0}), gameVersionKey({1, 32, 0, 9000}));
    EXPECT_GT(gameVersionKey({1, 32, 0, 0}), gameVersionKey({1, 31, 999, 9000}));
    for (const LeastVersionCause cause :
         {LeastVersionCause::FormatVersion, LeastVersionCause::Expansion,
          LeastVersionCause::ManyPlayers, LeastVersionCause::LuaScript}) {
        EXPECT_EQ(leastVersionCauseOfKey(leastVersionCauseKey(cause)), cause);
    }
    EXPECT_FALSE(leastVersionCauseOfKey("Lua"));
}

TEST(LeastGameVersion, FollowsTheFormatAndWhatTheMapNeeds) {
    struct Case {
        uint32_t format;
        uint32_t flags;
        size_t slots;
        uint32_t lastPlayer;
        std::optional<ScriptLanguage> script;
        std::optional<LeastVersion> least;
    };
    using enum LeastVersionCause;
    const Case cases[] = {
        {18, 0, 12, 11, std::nullopt, LeastVersion{{1, 0, 0, 0}, FormatVersion}},
        {18, MapFlagExpansionRequired, 2, 1, std::nullopt, LeastVersion{{1, 7, 0, 0}, Expansion}},
        {25, MapFlagExpansionRequired, 2, 1, std::nullopt,
         LeastVersion{{1, 7, 0, 0}, FormatVersion}},
        {25, 0, 13, 12, std::nullopt, LeastVersion{{1, 29, 0, 0}, ManyPlayers}},
        {18, 0, 2, 12, std::nullopt, LeastVersion{{1, 29, 0, 0}, ManyPlayers}},
        {26, 0, 2, 1, std::nullopt, LeastVersion{{1, 31, 0, 0}, FormatVersion}},
        {28, 0, 24, 23, ScriptLanguage::Lua, LeastVersion{{1, 31, 0, 0}, FormatVersion}},
        {25, 0, 2, 1, ScriptLanguage::Lua, LeastVersion{{1, 31, 0, 0}, LuaScript}},
        {29, 0, 2, 1, std::nullopt, LeastVersion{{1, 32, 0, 0}, FormatVersion}},
        {31, 0, 24, 23, ScriptLanguage::Lua, LeastVersion{{1, 32, 0, 0}, FormatVersion}},
        {32, 0, 2, 1, std::nullopt, LeastVersion{{2, 0, 3, 0}, FormatVersion}},
        {33, MapFlagExpansionRequired, 28, 27, ScriptLanguage::Lua,
         LeastVersion{{2, 0, 3, 0}, FormatVersion}},
        {24, 0, 2, 1, std::nullopt, std::nullopt},
        {34, 0, 2, 1, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("format " + std::to_string(c.format) + ", " + std::to_string(c.slots) +
                     " slots");
        MapLobby lobby;
        lobby.formatVersion = c.format;
        lobby.mapFlags = c.flags;
        lobby.script = c.script;
        lobby.playerSlots.resize(c.slots);
        lobby.playerSlots.back().player = c.lastPlayer;
        EXPECT_EQ(leastGameVersion(lobby), c.least);
    }
}

TEST(GameVersionText, WritesVersionsAsTheGameDoes) {
    const std::pair<GameVersion, const char*> cases[] = {
        {{1, 0, 0, 0}, "1.00"},  {{1, 7, 0, 6031}, "1.07"}, {{1, 31, 1, 12173}, "1.31.1"},
        {{1, 32, 0, 0}, "1.32"}, {{2, 0, 3, 0}, "2.0.3"},   {{2, 0, 2, 22793}, "2.0.2"},
        {{1, 26, 0, 0}, "1.26"}};
    for (const auto& [version, text] : cases) {
        EXPECT_EQ(gameVersionText(version), text);
    }
}

TEST(LobbySummary, TheSummaryHoldsTheLobbyOrNotesWhyItCannot) {
    test::TempDir folder;
    test::MapContents contents;
    contents.triggerStrings = test::buildWts({{3, "Blue team"}});
    W3iFields fields = sampleFields();
    fields.forces[0].name = "TRIGSTR_3";
    test::W3iPlaces places;
    const std::vector<uint8_t> whole = buildW3i(31, Texts, "", fields, &places);
    auto image = std::make_unique<MinimapImage>();

    contents.info = whole;
    MapSummary summary =
        readMapSummary(test::writeMap(folder.path(), "whole.w3x", contents).c_str(), *image);
    ASSERT_TRUE(summary.lobby);
    EXPECT_EQ(summary.lobby->forces[0].name, "Blue team");
    EXPECT_EQ(summary.lobby->savedWith, (GameVersion{2, 0, 2, 22793}));
    EXPECT_TRUE(summary.problems.empty());

    contents.info = std::vector<uint8_t>(whole.begin(), whole.begin() + places.forceCount + 6);
    summary = readMapSummary(test::writeMap(folder.path(), "cut.w3x", contents).c_str(), *image);
    EXPECT_FALSE(summary.lobby);
    EXPECT_EQ(summary.texts[InfoMapName], "Arena");
    ASSERT_EQ(summary.problems.size(), 1u);
    EXPECT_EQ(summary.problems[0].member, "war3map.w3i");
    EXPECT_EQ(summary.problems[0].fault, MemberFault::Undecodable);
    EXPECT_EQ(summary.problems[0].detail, LobbyCutShortDetail);
    EXPECT_EQ(shownProblemDetail(summary.problems[0].detail),
              "coupé avant la fin de ses emplacements de joueurs et de ses forces");

    contents.info = whole;
    (*contents.info)[0] = 40;
    summary = readMapSummary(test::writeMap(folder.path(), "new.w3x", contents).c_str(), *image);
    EXPECT_FALSE(summary.lobby);
    EXPECT_TRUE(summary.problems.empty());
}

// The real maps, with their lobbies as read by hand from the files.
TEST(LobbyRealMaps, GiveTheirLayoutsAndLeastVersions) {
    if (test::sharedMapFiles().empty()) {
        GTEST_SKIP() << "no real maps";
    }
    struct Known {
        const char* file;
        uint32_t users;
        const char* key;
        uint32_t computers;
        const char* least;
        const char* firstForce;
    };
    const Known known[] = {
        {"(2)BootyBay.w3m", 2, "free-2", 0, "1.00", "Streitmacht 1"},
        {"(8)Battleground.w3m", 8, "free-8", 0, "1.00", "Streitmacht 1"},
        {"Capture The Flag Arena v1.3.w3x", 10, "5v5", 2, "1.07", "Heroes Force 1"},
        {"Mini TD v3.3B Protected.w3x", 10, "coop-10", 1, "1.07", "TD Players"},
        {"WorldEditTestMap.w3x", 1, "solo", 1, "1.07", "Streitmacht 1"},
        {"heldenkämpfe-pvp.w3x", 1, "solo", 1, "1.07", "Streitmacht 1"},
    };
    for (const Known& map : known) {
        const auto path = test::sharedMapsDir() / map.file;
        if (!std::filesystem::exists(path)) {
            continue;
        }
        SCOPED_TRACE(map.file);
        auto image = std::make_unique<MinimapImage>();
        const MapSummary summary = readMapSummary(path.c_str(), *image);
        ASSERT_TRUE(summary.lobby);
        const TeamLayout layout = teamLayout(*summary.lobby);
        EXPECT_EQ(userSlotCount(*summary.lobby), map.users);
        EXPECT_EQ(layoutKey(layout), map.key);
        EXPECT_EQ(layout.computers, map.computers);
        const std::optional<LeastVersion> least = leastGameVersion(*summary.lobby);
        ASSERT_TRUE(least);
        EXPECT_EQ(gameVersionText(least->version), map.least);
        ASSERT_FALSE(summary.lobby->forces.empty());
        EXPECT_EQ(summary.lobby->forces[0].name, map.firstForce);
        for (const PlayerSlot& slot : summary.lobby->playerSlots) {
            EXPECT_EQ(slot.name.find("TRIGSTR_"), std::string::npos) << slot.name;
        }
    }
}

} // namespace
} // namespace tolvane
