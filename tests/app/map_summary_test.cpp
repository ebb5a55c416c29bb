#include "app/map_summary.h"
#include "platform/profile.h"
#include "tests/mapinfo/map_fixture.h"
#include "tests/support/current_directory_guard.h"
#include "tests/support/fake_window_system.h"
#include "tests/support/test_paths.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace tolvane {
namespace {

using test::MapContents;

class Summary : public testing::Test {
  protected:
    // Built afresh on each call from the same folder and window, so a test may also take
    // settingsPath from it to store a comment where loadMapSummary will look for it.
    SummaryContext context() {
        return {window, folder.path().string(), (folder.path() / "Tolvane.ini").string()};
    }
    std::string text(int id) { return window.controlText(id); }
    // Looks at the four bytes of a pixel alike, so black here means zero in the fourth byte too.
    // all_of also holds for an empty buffer.
    bool previewBlack() {
        return std::all_of(window.minimapPixels.begin(), window.minimapPixels.end(),
                           [](uint8_t b) { return b == 0; });
    }

    // The current directory belongs to the whole process, and a test below changes it. Members are
    // destroyed in reverse order, so being declared first makes this one go last, after the
    // temporary folder.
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
    EXPECT_EQ(text(IdMapFacts), "Décor : Lordaeron (été)   Taille jouable : 116 x 84"
                                "   Format : version 28   Aperçu personnalisé : non");
    EXPECT_EQ(window.customPreviewCalls, 1);
    EXPECT_TRUE(window.customPreviewPixels.empty());
    ASSERT_EQ(window.minimapDraws, 1);
    ASSERT_EQ(window.minimapPixels.size(), MinimapImage::ByteCount);
    const uint8_t* marker = window.minimapPixels.data() + (64 * 256 + 64) * 4;
    EXPECT_EQ(std::memcmp(marker, "\x00\x00\xFF\x00", 4), 0);
    // Away from the markers, the known picture (blue = x, green = y), give or take the JPEG.
    const uint8_t* pixel = window.minimapPixels.data() + (30 * 256 + 100) * 4;
    EXPECT_NEAR(pixel[0], 100, 8);
    EXPECT_NEAR(pixel[1], 30, 8);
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

    loadMapSummary(context(), "nopreview.w3x");
    EXPECT_EQ(text(IdMapName), "Nom : Plain");
    const uint8_t* marker = window.minimapPixels.data() + (10 * 256 + 10) * 4;
    EXPECT_EQ(std::memcmp(marker, "\x01\x02\x03\x04", 4), 0);
    EXPECT_EQ(std::count(window.minimapPixels.begin(), window.minimapPixels.end(), 0),
              static_cast<std::ptrdiff_t>(MinimapImage::ByteCount - 13 * 4));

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
    // Puts the end of the member's last block one byte before the start of its first. With offsets
    // 8 and 20 the result is 8 and 7, a length of -1, so the member is found but cannot be read.
    unreadable.editOffsets["war3map.w3i"] = [](std::vector<uint32_t>& offsets) {
        offsets.back() = offsets.front() - 1;
    };
    test::writeMap(folder.path(), "unreadable.w3x", unreadable);
    loadMapSummary(context(), "unreadable.w3x");
    // Nothing follows the label, where a map without this member shows "?". The two outcomes are
    // distinct and must stay so.
    EXPECT_EQ(text(IdMapName), "Nom : ");
    EXPECT_EQ(text(IdLoadingText), "");

    // A member claiming some 4 GiB is not taken: no block of that size is made.
    MapContents oversized = test::sampleMap("Plain");
    // Edits the finished archive's tables: the name leads to a hash slot, the slot to a block
    // entry, and that entry's size is overwritten. 0xFFFFFFF0 is 16 bytes short of 4 GiB, while
    // the data in the file stays small.
    oversized.editImage = [](test::ArchiveImage& image) {
        const uint32_t slot = image.slotOf("war3map.w3i");
        image.blockTable[image.hashTable[slot].blockIndex].fileSize = 0xFFFFFFF0;
    };
    test::writeMap(folder.path(), "oversized.w3x", oversized);
    loadMapSummary(context(), "oversized.w3x");
    // The refused member counts as not there, hence the question mark and not the empty text of
    // the unreadable one above.
    EXPECT_EQ(text(IdMapName), "Nom : ?");
}

TEST_F(Summary, MapsAreOpenedInTheUpperFolderWhicheverFolderIsCurrent) {
    test::writeMap(folder.path(), "m.w3x", test::sampleMap("Found"));
    test::TempDir elsewhere;
    // A decoy: opening the bare name relative to the current directory would succeed too, but show
    // this map's name.
    test::writeMap(elsewhere.path(), "m.w3x", test::sampleMap("Same name elsewhere"));
    std::filesystem::current_path(elsewhere.path());
    loadMapSummary(context(), "m.w3x");
    EXPECT_EQ(text(IdMapName), "Nom : Found");
}

TEST_F(Summary, ReadMapSummaryGivesTheSameReadingAsAValue) {
    MapContents map = test::sampleMap("Value");
    // The entries differ in x alone, 3 against 2, which is enough to turn the second one's drawn
    // flag off. It still keeps its place in startLocations, so the list's size counts locations
    // and not visible markers.
    map.icons = test::buildMmp({{2, 3, 2, {1, 1, 1, 1}}, {2, 2, 2, {1, 1, 1, 1}}});
    const auto path = test::writeMap(folder.path(), "v.w3x", map);
    // The caller provides the picture's storage. On the heap, 256 x 256 pixels of four bytes stay
    // off the stack.
    auto image = std::make_unique<MinimapImage>();
    // The prefixes are what put "Nom : " into shownTexts. The other calls in these tests leave
    // them out.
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
    // Rows run from the top, four bytes a pixel: (10, 3) starts at (3 * 256 + 10) * 4 = 3112 and
    // holds 10, 3, 7, 255. Since x and y sit in different channels, a flipped row order or swapped
    // channels would fail the comparison.
    for (size_t y = 0; y < 256; ++y) {
        for (size_t x = 0; x < 256; ++x) {
            rgba.insert(rgba.end(), {static_cast<uint8_t>(x), static_cast<uint8_t>(y), 7, 255});
        }
    }
    return rgba;
}

TEST_F(Summary, FactsAndTheCustomPreview) {
    MapContents map = test::sampleMap("Facts");
    // The letter 'N' becomes "Norfendre", 49 and 52 the playable size, and format 25 is worded
    // "extension" where 28 further down stays a number.
    map.info = test::buildW3i(25, {"a", "b", "c", "d", "e", "f", "g"}, "", {'N', 49, 52});
    map.mapHeader = test::buildMapHeader("Facts", 0xDC70, 10);
    map.customPreview = test::buildTga(customPicture(), 256, 256, {24, true, false});
    const auto path = test::writeMap(folder.path(), "f.w3x", map);
    auto image = std::make_unique<MinimapImage>();
    const MapSummary summary = readMapSummary(path.c_str(), *image);
    EXPECT_EQ(factsLine(summary), "Décor : Norfendre   Taille jouable : 49 x 52   Joueurs max : 10"
                                  "   Format : extension   Aperçu personnalisé : oui");
    // Stops the test when there is no custom preview, as the next lines dereference it. They
    // demand equal bytes, with no tolerance as for the JPEG minimap.
    ASSERT_TRUE(summary.customPreview);
    EXPECT_EQ(summary.customPreview->width, 256u);
    EXPECT_EQ(summary.customPreview->pixels, customPicture());
    // The same file through the window: the pixels must arrive there unchanged.
    loadMapSummary(context(), "f.w3x");
    EXPECT_EQ(window.customPreviewWidth, 256);
    EXPECT_EQ(window.customPreviewPixels, customPicture());
    EXPECT_TRUE(summary.problems.empty());
    // texts holds the name as read, without a label.
    EXPECT_EQ(summary.texts[InfoMapName], "a");

    // Without header, an unknown tileset letter, and no custom preview.
    map.mapHeader.reset();
    // The map object is reused, so what the first half set has to be taken out again. Dropping the
    // header removes the "Joueurs max" part from the line altogether.
    map.customPreview.reset();
    map.info = test::buildW3i(28, {"a", "b", "c", "d", "e", "f", "g"}, "", {'?', 1, 2});
    const auto plain = test::writeMap(folder.path(), "p.w3x", map);
    EXPECT_EQ(
        factsLine(readMapSummary(plain.c_str(), *image)),
        "Décor : ?   Taille jouable : 1 x 2   Format : version 28   Aperçu personnalisé : non");
    // A null path gives an empty line rather than a row of question marks, as the window shows
    // when nothing is selected.
    EXPECT_EQ(factsLine(readMapSummary(nullptr, *image)), "");
}

// Each member that is there but cannot be used, and a missing "war3map.w3i", is named; what
// could be read is still shown.
TEST_F(Summary, DamagedAndMissingMembersAreNamed) {
    const auto breakOffsets = [](std::vector<uint32_t>& offsets) {
        offsets.back() = offsets.front() - 1;
    };
    struct Case {
        const char* name;
        std::function<void(MapContents&)> damage;
        const char* member;
        bool missing;
    };
    const std::vector<Case> cases = {
        {"unreadable texts", [&](MapContents& m) { m.editOffsets["war3map.w3i"] = breakOffsets; },
         "war3map.w3i", false},
        {"no texts", [](MapContents& m) { m.info.reset(); }, "war3map.w3i", true},
        {"unreadable strings", [&](MapContents& m) { m.editOffsets["war3map.wts"] = breakOffsets; },
         "war3map.wts", false},
        {"preview without a picture",
         [](MapContents& m) { m.preview = std::vector<uint8_t>(900, 0x33); }, "war3mapMap.blp",
         false},
        {"custom preview without a picture",
         [](MapContents& m) { m.customPreview = std::vector<uint8_t>(40, 0x33); },
         "war3mapPreview.tga", false},
    };
    for (const Case& c : cases) {
        MapContents map = test::sampleMap("Damaged");
        map.icons = test::buildMmp({{2, 10, 10, {1, 2, 3, 4}}});
        c.damage(map);
        const auto path = test::writeMap(folder.path(), "d.w3x", map);
        auto image = std::make_unique<MinimapImage>();
        const MapSummary summary = readMapSummary(path.c_str(), *image);
        ASSERT_EQ(summary.problems.size(), 1u) << c.name;
        EXPECT_EQ(summary.problems[0].member, c.member) << c.name;
        EXPECT_EQ(summary.problems[0].missing, c.missing) << c.name;
        EXPECT_FALSE(summary.problems[0].detail.empty()) << c.name;
        EXPECT_EQ(summary.startLocations.size(), 1u) << c.name;
    }
}

} // namespace
} // namespace tolvane
