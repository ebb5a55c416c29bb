#include "mapinfo/preview_readers.h"
#include "mapinfo/summary.h"
#include "tests/mapinfo/map_fixture.h"
#include "tests/support/map_members.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>
#include <memory>

namespace tolvane {
namespace {

TEST(PreviewReaders, ReadTheCustomPreviewOfAnOpenArchive) {
    test::TempDir folder;
    std::vector<uint8_t> custom;
    for (int i = 0; i < 16 * 8; ++i) {
        custom.insert(custom.end(), {static_cast<uint8_t>(i), 1, 2, 255});
    }
    struct Case {
        const char* name;
        std::optional<std::vector<uint8_t>> member;
        MemberState state;
        PictureState shown;
        std::optional<MemberFault> fault;
    };
    for (const Case& c : {
             Case{"decodes", test::buildTga(custom, 16, 8), MemberState::Whole, PictureState::Shown,
                  std::nullopt},
             Case{"absent", std::nullopt, MemberState::Absent, PictureState::Absent, std::nullopt},
             Case{"empty", std::vector<uint8_t>{}, MemberState::Damaged, PictureState::Absent,
                  MemberFault::Empty},
             Case{"no picture", std::vector<uint8_t>{1, 2, 3}, MemberState::Damaged,
                  PictureState::Unreadable, MemberFault::Undecodable},
         }) {
        test::MapContents map = test::sampleMap("Pictures");
        map.customPreview = c.member;
        const MapSource archive(
            test::writeMap(folder.path(), std::string(c.name) + ".w3x", map).c_str());
        ASSERT_TRUE(archive) << c.name;
        const CustomPreview read = readCustomPreviewMember(archive);
        EXPECT_EQ(read.member, c.state) << c.name;
        EXPECT_EQ(read.shown, c.shown) << c.name;
        EXPECT_EQ(read.fault, c.fault) << c.name;
        ASSERT_EQ(read.picture.has_value(), c.shown == PictureState::Shown) << c.name;
        if (read.picture) {
            EXPECT_EQ(read.picture->width, 16u);
            EXPECT_EQ(read.picture->height, 8u);
            EXPECT_EQ(read.picture->pixels, custom);
        }
    }
}

TEST(PreviewReaders, AMinimapBecomesAnOpaquePictureInRedGreenBlueOrder) {
    test::TempDir folder;
    test::MapContents map = test::sampleMap("Pictures");
    map.preview = test::buildBlp(test::encodeJpeg4(test::knownPicture(), 256, 256), 0, 572);
    map.icons = test::buildMmp({{2, 64, 64, {0x10, 0x20, 0x30, 0}}});
    auto image = std::make_unique<MinimapImage>();
    readMapSummary(test::writeMap(folder.path(), "m.w3x", map).c_str(), *image);

    const PreviewImage minimap = toPreviewImage(*image);
    EXPECT_EQ(minimap.width, 256u);
    EXPECT_EQ(minimap.height, 256u);
    ASSERT_EQ(minimap.pixels.size(), 256u * 256 * 4);
    // The marker's blue, green, red bytes come out as red, green, blue, opaque.
    const uint8_t* marker = minimap.pixels.data() + (64 * 256 + 64) * 4;
    EXPECT_EQ(std::vector<uint8_t>(marker, marker + 4),
              (std::vector<uint8_t>{0x30, 0x20, 0x10, 255}));
    // Away from it, the known picture (blue = x, green = y), give or take the JPEG.
    const uint8_t* pixel = minimap.pixels.data() + (30 * 256 + 100) * 4;
    EXPECT_NEAR(pixel[2], 100, 8);
    EXPECT_NEAR(pixel[1], 30, 8);
    EXPECT_EQ(pixel[3], 255);
}

} // namespace
} // namespace tolvane
