#include "platform/profile.h"
#include "shell/map_summary.h"
#include "tests/mapinfo/map_fixture.h"
#include "tests/support/archive_builder.h"
#include "tests/support/current_directory_guard.h"
#include "tests/support/fake_window_system.h"
#include "tests/support/file_contents.h"
#include "tests/support/test_paths.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace tolvane {
namespace {

using test::MapContents;

class Summary : public testing::Test {
  protected:
    SummaryContext context() {
        return {window, folder.path().string(), (folder.path() / "Tolvane.ini").string()};
    }
    std::string text(int id) { return window.controlText(id); }
    bool previewBlack() {
        return std::all_of(window.minimapPixels.begin(), window.minimapPixels.end(),
                           [](uint8_t b) { return b == 0; });
    }

    test::CurrentDirectoryGuard directoryGuard;
    test::TempDir folder;
    test::FakeWindowSystem window;
};

TEST_F(Summary, ShowsTheTextsPreviewMarkersAndComment) {
    MapContents map = test::sampleMap("|cffff0000Booty|r Bay", "Blizzard");
    map.preview = test::buildBlp(test::encodeJpeg4(test::knownPicture(), 256, 256));
    map.icons = test::buildMmp({{2, 64, 64, {0, 0, 255, 0}}, {2, 192, 192, {255, 0, 0, 0}}});
    test::writeMap(folder.path(), "(2)BootyBay.w3m", map);
    ASSERT_TRUE(writeProfileString(folder.path().string(), "(2)BootyBay.w3m", "Nice||map",
                                   context().settingsPath));

    loadMapSummary(context(), "(2)BootyBay.w3m");

    EXPECT_EQ(text(IdMapName), "Nom : Booty Bay");
    EXPECT_EQ(text(IdAuthor), "Auteur : Blizzard");
    EXPECT_EQ(text(IdDescription), "Description : A map\r\nfor tests");
    EXPECT_EQ(text(IdPlayers), "Joueurs : 1-2");
    EXPECT_EQ(text(IdLoadingText), "Loading text");
    EXPECT_EQ(text(IdLoadingTitle), "Title");
    EXPECT_EQ(text(IdLoadingSubtitle), "Subtitle");
    EXPECT_EQ(text(IdCommentBox), "Nice\r\nmap");
    EXPECT_EQ(text(IdMapFacts),
              "Décor : Lordaeron (été)   Taille jouable : 116 x 84   Joueurs max : 1   Équipes : "
              "un joueur   Format : version 28   Jeu requis : 1.31   Script : JASS   Enregistrée "
              "avec : 1.31.1   Aperçu personnalisé : non");
    EXPECT_EQ(window.customPreviewCalls, 1);
    EXPECT_TRUE(window.customPreviewPixels.empty());
    ASSERT_EQ(window.minimapDraws, 1);
    ASSERT_EQ(window.minimapPixels.size(), MinimapImage::ByteCount);
    // The markers go to the window apart from the minimap, which is the known picture (blue = x,
    // green = y) everywhere, give or take the JPEG, under the markers too.
    EXPECT_EQ(window.startMarkers,
              (std::vector<StartMarker>{{64, 64, 255, 0, 0}, {192, 192, 0, 0, 255}}));
    EXPECT_EQ(window.minimapNote, "");
    for (const auto& [x, y] : {std::pair{100, 30}, std::pair{64, 64}, std::pair{192, 192}}) {
        const uint8_t* pixel = window.minimapPixels.data() + (y * 256 + x) * 4;
        EXPECT_NEAR(pixel[0], x, 8);
        EXPECT_NEAR(pixel[1], y, 8);
    }
}

TEST_F(Summary, NoNameShowsQuestionMarksBlackAndNoComment) {
    window.setControlText(IdCommentBox, "old");
    minimapImage().pixels.fill(0x55);
    loadMapSummary(context(), nullptr);
    EXPECT_EQ(text(IdMapName), "Nom : ?");
    EXPECT_EQ(text(IdAuthor), "Auteur : ?");
    EXPECT_EQ(text(IdDescription), "Description : ?");
    EXPECT_EQ(text(IdPlayers), "Joueurs : ?");
    EXPECT_EQ(text(IdLoadingText), "?");
    EXPECT_EQ(text(IdLoadingTitle), "?");
    EXPECT_EQ(text(IdLoadingSubtitle), "?");
    EXPECT_EQ(text(IdCommentBox), "");
    EXPECT_EQ(text(IdMapFacts), "");
    EXPECT_TRUE(previewBlack());
    // No map, no note on the empty square.
    EXPECT_EQ(window.minimapNote, "");
    EXPECT_EQ(window.customPreviewCalls, 1);
    EXPECT_EQ(window.customPreviewNote, "");
}

TEST_F(Summary, NonMapFileShowsQuestionMarksAndItsComment) {
    test::writeArchiveFile(folder.path(), "notes.txt", test::Bytes(3000, 'n'));
    ASSERT_TRUE(
        writeProfileString(folder.path().string(), "notes.txt", "mine", context().settingsPath));
    loadMapSummary(context(), "notes.txt");
    EXPECT_EQ(text(IdMapName), "Nom : ?");
    EXPECT_EQ(text(IdLoadingText), "?");
    EXPECT_EQ(text(IdCommentBox), "mine");
    EXPECT_TRUE(previewBlack());
    // The square and the facts line say what the file is not.
    EXPECT_EQ(window.minimapNote, "Pas une carte");
    EXPECT_EQ(text(IdMapFacts),
              "Pas une carte : aucun en-tête d'archive à un multiple de 512 octets de ses 3000 "
              "octets");
}

TEST_F(Summary, MissingMembers) {
    MapContents noPreview = test::sampleMap("Plain");
    noPreview.icons = test::buildMmp({{2, 10, 10, {1, 2, 3, 4}}});
    MapContents noStrings = test::sampleMap("Plain");
    noStrings.triggerStrings.reset();
    MapContents noInfo = test::sampleMap("Plain");
    noInfo.info.reset();
    test::writeMap(folder.path(), "nopreview.w3x", noPreview);
    test::writeMap(folder.path(), "nostrings.w3x", noStrings);
    test::writeMap(folder.path(), "noinfo.w3x", noInfo);

    // A black square that says why, with its start markers.
    loadMapSummary(context(), "nopreview.w3x");
    EXPECT_EQ(text(IdMapName), "Nom : Plain");
    EXPECT_TRUE(previewBlack());
    EXPECT_EQ(window.startMarkers, (std::vector<StartMarker>{{10, 10, 3, 2, 1}}));
    EXPECT_EQ(window.minimapNote, "Aperçu absent");

    loadMapSummary(context(), "nostrings.w3x");
    EXPECT_EQ(text(IdMapName), "Nom : TRIGSTR_001");
    EXPECT_TRUE(previewBlack());

    loadMapSummary(context(), "noinfo.w3x");
    EXPECT_EQ(text(IdMapName), "Nom : ?");
    EXPECT_EQ(text(IdLoadingSubtitle), "?");
}

TEST_F(Summary, UnreadableAndOversizedMembers) {
    // An unreadable "war3map.w3i" is used zero-filled: seven empty texts.
    MapContents unreadable = test::sampleMap("Plain");
    unreadable.editOffsets["war3map.w3i"] = [](std::vector<uint32_t>& offsets) {
        offsets.back() = offsets.front() - 1;
    };
    test::writeMap(folder.path(), "unreadable.w3x", unreadable);
    loadMapSummary(context(), "unreadable.w3x");
    EXPECT_EQ(text(IdMapName), "Nom : ");
    EXPECT_EQ(text(IdLoadingText), "");

    // A member claiming some 4 GiB is not taken: no block of that size is made.
    MapContents oversized = test::sampleMap("Plain");
    oversized.editImage = [](test::ArchiveImage& image) {
        const uint32_t slot = image.slotOf("war3map.w3i");
        image.blockTable[image.hashTable[slot].blockIndex].fileSize = 0xFFFFFFF0;
    };
    test::writeMap(folder.path(), "oversized.w3x", oversized);
    loadMapSummary(context(), "oversized.w3x");
    EXPECT_EQ(text(IdMapName), "Nom : ?");
}

TEST_F(Summary, MapsAreOpenedInTheUpperFolderWhicheverFolderIsCurrent) {
    test::writeMap(folder.path(), "m.w3x", test::sampleMap("Found"));
    test::TempDir elsewhere;
    test::writeMap(elsewhere.path(), "m.w3x", test::sampleMap("Same name elsewhere"));
    std::filesystem::current_path(elsewhere.path());
    loadMapSummary(context(), "m.w3x");
    EXPECT_EQ(text(IdMapName), "Nom : Found");
}

TEST_F(Summary, ReadMapSummaryGivesTheSameReadingAsAValue) {
    MapContents map = test::sampleMap("Value");
    map.icons = test::buildMmp({{2, 3, 2, {1, 1, 1, 1}}, {2, 2, 2, {1, 1, 1, 1}}});
    const auto path = test::writeMap(folder.path(), "v.w3x", map);
    auto image = std::make_unique<MinimapImage>();
    const MapSummary summary = readMapSummary(path.c_str(), *image, windowTextPrefixes());
    EXPECT_TRUE(summary.opened);
    EXPECT_EQ(summary.shownTexts[InfoMapName], "Nom : Value");
    ASSERT_EQ(summary.startLocations.size(), 2u);
    EXPECT_TRUE(summary.startLocations[0].drawn);
    EXPECT_FALSE(summary.startLocations[1].drawn);
}

// A 256 x 256 custom preview: red grows to the right, green downwards.
std::vector<uint8_t> customPicture() {
    std::vector<uint8_t> rgba;
    for (size_t y = 0; y < 256; ++y) {
        for (size_t x = 0; x < 256; ++x) {
            rgba.insert(rgba.end(), {static_cast<uint8_t>(x), static_cast<uint8_t>(y), 7, 255});
        }
    }
    return rgba;
}

TEST_F(Summary, FactsAndTheCustomPreview) {
    MapContents map = test::sampleMap("Facts");
    map.info = test::buildW3i(25, {"a", "b", "c", "d", "e", "f", "g"}, "", {'N', 49, 52});
    map.mapHeader = test::buildMapHeader("Facts", 0xDC70, 10);
    map.customPreview = test::buildTga(customPicture(), 256, 256, {24, true, false});
    const auto path = test::writeMap(folder.path(), "f.w3x", map);
    auto image = std::make_unique<MinimapImage>();
    const MapSummary summary = readMapSummary(path.c_str(), *image);
    // The players are the lobby's one user slot, not the header's 10.
    EXPECT_EQ(factsLine(summary),
              "Décor : Norfendre   Taille jouable : 49 x 52   Joueurs max : 1   Équipes : un "
              "joueur   Format : extension   Jeu requis : 1.07   Aperçu personnalisé : oui");
    ASSERT_TRUE(summary.customPreview);
    EXPECT_EQ(summary.customPreview->width, 256u);
    EXPECT_EQ(summary.customPreview->pixels, customPicture());
    loadMapSummary(context(), "f.w3x");
    EXPECT_EQ(window.customPreviewWidth, 256);
    EXPECT_EQ(window.customPreviewPixels, customPicture());
    EXPECT_TRUE(summary.problems.empty());
    EXPECT_EQ(summary.texts[InfoMapName], "a");

    // Without header, an unknown tileset letter, and no custom preview.
    map.mapHeader.reset();
    map.customPreview.reset();
    map.info = test::buildW3i(28, {"a", "b", "c", "d", "e", "f", "g"}, "", {'?', 1, 2});
    const auto plain = test::writeMap(folder.path(), "p.w3x", map);
    EXPECT_EQ(factsLine(readMapSummary(plain.c_str(), *image)),
              "Décor : ?   Taille jouable : 1 x 2   Joueurs max : 1   Équipes : un joueur   "
              "Format : version 28   Jeu requis : 1.31   Script : JASS   Enregistrée avec : 1.31.1"
              "   Aperçu personnalisé : non");
    EXPECT_EQ(factsLine(readMapSummary(nullptr, *image)), "");

    // A lobby that cannot be read (more slots than a map holds): the header's figure, said so.
    test::W3iFields crowded;
    crowded.playerSlots.resize(MaxPlayerSlots + 1);
    map.info = test::buildW3i(25, {"a", "b", "c", "d", "e", "f", "g"}, "", crowded);
    map.mapHeader = test::buildMapHeader("Crowded", 0, 12);
    const auto crowdedMap = test::writeMap(folder.path(), "c.w3x", map);
    EXPECT_EQ(factsLine(readMapSummary(crowdedMap.c_str(), *image)),
              "Décor : Lordaeron (été)   Taille jouable : 116 x 84   Joueurs max (en-tête) : 12   "
              "Format : extension   Aperçu personnalisé : non");
}

// Why a picture is not shown: a member that is missing or holds no byte is absent; one that is
// there but cannot be read whole or does not decode is unreadable. The window's square and the
// facts line say so.
TEST_F(Summary, APictureNotShownIsAbsentOrUnreadable) {
    const auto breakOffsets = [](std::vector<uint32_t>& offsets) {
        offsets.back() = offsets.front() - 1;
    };
    const auto minimap = test::buildBlp(test::encodeJpeg4(test::knownPicture(), 256, 256));
    const auto custom = test::buildTga(customPicture(), 256, 256, {24, true, false});
    using State = PictureState;
    struct Case {
        const char* name;
        std::function<void(MapContents&)> make;
        State minimap;
        State custom;
    };
    const std::vector<Case> cases = {
        {"both shown", [](MapContents&) {}, State::Shown, State::Shown},
        {"neither member", [](MapContents& m) { m.preview.reset(), m.customPreview.reset(); },
         State::Absent, State::Absent},
        {"both members empty",
         [](MapContents& m) { m.preview.emplace(), m.customPreview.emplace(); }, State::Absent,
         State::Absent},
        {"a JPEG under both names",
         [](MapContents& m) {
             m.preview = m.customPreview = test::encodeJpeg4(test::knownPicture(), 256, 256);
         },
         State::Unreadable, State::Unreadable},
        {"both members not readable whole",
         [&](MapContents& m) {
             m.editOffsets["war3mapMap.blp"] = m.editOffsets["war3mapPreview.tga"] = breakOffsets;
         },
         State::Unreadable, State::Unreadable},
    };
    const auto note = [](State state) {
        return state == State::Shown    ? ""
               : state == State::Absent ? "Aperçu absent"
                                        : "Aperçu illisible";
    };
    const auto fact = [](State state) {
        return state == State::Shown ? "oui" : state == State::Absent ? "non" : "illisible";
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapContents map = test::sampleMap("Pictures");
        map.preview = minimap;
        map.customPreview = custom;
        map.icons = test::buildMmp({{2, 10, 10, {1, 2, 3, 4}}});
        c.make(map);
        const auto path = test::writeMap(folder.path(), "p.w3x", map);
        auto image = std::make_unique<MinimapImage>();
        const MapSummary summary = readMapSummary(path.c_str(), *image);
        EXPECT_EQ(summary.minimap, c.minimap);
        EXPECT_EQ(summary.custom, c.custom);
        EXPECT_EQ(summary.customPreview.has_value(), c.custom == State::Shown);

        loadMapSummary(context(), "p.w3x");
        EXPECT_EQ(window.minimapNote, note(c.minimap));
        // A map without a custom preview has nothing to switch to, and so nothing to say.
        EXPECT_EQ(window.customPreviewNote, c.custom == State::Absent ? "" : note(c.custom));
        EXPECT_EQ(window.customPreviewPixels.empty(), c.custom != State::Shown);
        EXPECT_TRUE(
            text(IdMapFacts).ends_with(std::string("Aperçu personnalisé : ") + fact(c.custom)))
            << text(IdMapFacts);
        // The start markers are there whatever became of the minimap.
        EXPECT_EQ(window.startMarkers.size(), 1u);
    }
}

// A map file cut short before its tables has pictures that cannot be read, not absent ones.
TEST_F(Summary, AMapCutShortShowsItsPicturesUnreadable) {
    MapContents map = test::sampleMap("Cut");
    map.preview = test::buildBlp(test::encodeJpeg4(test::knownPicture(), 256, 256));
    map.customPreview = test::buildTga(customPicture(), 256, 256, {24, true, false});
    const auto path = test::writeMap(folder.path(), "cut.w3x", map);
    std::string bytes = test::readFile(path);
    const size_t tables = // the cut at the hash table
        test::cutLengths(test::Bytes(bytes.begin(), bytes.end()))[2].length;
    test::writeFile(path, bytes.substr(0, tables));

    loadMapSummary(context(), "cut.w3x");
    // The square says the map is cut; the facts line how, before what is still known.
    EXPECT_EQ(window.minimapNote, "Carte coupée");
    EXPECT_EQ(window.customPreviewNote, "Aperçu illisible");
    EXPECT_TRUE(text(IdMapFacts)
                    .starts_with("Carte endommagée — coupée : " + groupedNumber(tables) +
                                 " octets sur " + groupedNumber(bytes.size()) + "   "))
        << text(IdMapFacts);
    EXPECT_TRUE(text(IdMapFacts).ends_with("Aperçu personnalisé : illisible")) << text(IdMapFacts);
}

// Each member that is there but cannot be used, and a missing "war3map.w3i", is named with what
// is wrong with it; what could be read is still shown.
TEST_F(Summary, DamagedEmptyAndMissingMembersAreNamedForWhatIsWrong) {
    const auto breakOffsets = [](std::vector<uint32_t>& offsets) {
        offsets.back() = offsets.front() - 1;
    };
    struct Case {
        const char* name;
        std::function<void(MapContents&)> damage;
        const char* member; // "" when nothing is wrong
        MemberFault fault;
    };
    const std::vector<Case> cases = {
        {"unreadable texts", [&](MapContents& m) { m.editOffsets["war3map.w3i"] = breakOffsets; },
         "war3map.w3i", MemberFault::Unreadable},
        {"no texts", [](MapContents& m) { m.info.reset(); }, "war3map.w3i", MemberFault::Missing},
        {"empty texts", [](MapContents& m) { m.info = std::vector<uint8_t>(); }, "war3map.w3i",
         MemberFault::Empty},
        {"unreadable strings", [&](MapContents& m) { m.editOffsets["war3map.wts"] = breakOffsets; },
         "war3map.wts", MemberFault::Unreadable},
        {"preview without a picture",
         [](MapContents& m) { m.preview = std::vector<uint8_t>(900, 0x33); }, "war3mapMap.blp",
         MemberFault::Undecodable},
        {"empty preview", [](MapContents& m) { m.preview = std::vector<uint8_t>(); },
         "war3mapMap.blp", MemberFault::Empty},
        {"custom preview without a picture",
         [](MapContents& m) { m.customPreview = std::vector<uint8_t>(40, 0x33); },
         "war3mapPreview.tga", MemberFault::Undecodable},
        {"empty custom preview", [](MapContents& m) { m.customPreview = std::vector<uint8_t>(); },
         "war3mapPreview.tga", MemberFault::Empty},
        // No trigger strings are as good as none at all.
        {"empty strings", [](MapContents& m) { m.triggerStrings = ""; }, "", MemberFault::Empty},
    };
    for (const Case& c : cases) {
        MapContents map = test::sampleMap("Damaged");
        map.icons = test::buildMmp({{2, 10, 10, {1, 2, 3, 4}}});
        c.damage(map);
        const auto path = test::writeMap(folder.path(), "d.w3x", map);
        auto image = std::make_unique<MinimapImage>();
        const MapSummary summary = readMapSummary(path.c_str(), *image);
        EXPECT_EQ(summary.startLocations.size(), 1u) << c.name;
        if (*c.member == '\0') {
            EXPECT_TRUE(summary.problems.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(summary.problems.size(), 1u) << c.name;
        EXPECT_EQ(summary.problems[0].member, c.member) << c.name;
        EXPECT_EQ(summary.problems[0].fault, c.fault) << c.name;
        EXPECT_FALSE(summary.problems[0].detail.empty()) << c.name;
    }
}

} // namespace
} // namespace tolvane
