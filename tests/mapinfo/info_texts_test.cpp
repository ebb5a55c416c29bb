#include "mapinfo/info_texts.h"
#include "tests/support/map_members.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

using test::buildW3i;

const std::array<std::string, 7> SampleTexts = {
    "Booty Bay", "Blizzard", "A port town", "2", "Welcome to the bay", "Bay", "Two players"};

class InfoWalkVersions : public testing::TestWithParam<uint32_t> {};

TEST_P(InfoWalkVersions, FindsTheSevenTextsAndTheFacts) {
    const std::vector<uint8_t> member =
        buildW3i(GetParam(), SampleTexts, "Loading.mdx", test::W3iFields{'Y', 160, 72});
    const InfoTexts texts = walkInfoTexts(member);
    for (size_t i = 0; i < InfoTextCount; ++i) {
        EXPECT_EQ(texts.texts[i], SampleTexts[i]) << "text " << i;
    }
    EXPECT_EQ(texts.facts.formatVersion, GetParam());
    EXPECT_EQ(texts.facts.tileset, 'Y');
    EXPECT_EQ(texts.facts.playableWidth, 160u);
    EXPECT_EQ(texts.facts.playableHeight, 72u);
}

INSTANTIATE_TEST_SUITE_P(Layouts, InfoWalkVersions, testing::Values(18u, 25u, 28u, 31u));

TEST(InfoWalk, VersionsBefore20ReadTheLoadingTextRightAfterTheSkip) {
    // Below version 18 nothing is known of the layout: it is read like version 18.
    std::vector<uint8_t> member = buildW3i(18, SampleTexts);
    member[0] = 5;
    EXPECT_EQ(walkInfoTexts(member)[InfoLoadingText], "Welcome to the bay");
    member[0] = 19;
    EXPECT_EQ(walkInfoTexts(member)[InfoLoadingSubtitle], "Two players");
}

TEST(InfoWalk, UnknownTextsAreQuestionMarks) {
    for (std::string_view text : InfoTexts::unknown().texts) {
        EXPECT_EQ(text, "?");
    }
}

// Every member cut short, held in a block of exactly its size: the walk stays inside it and
// each text is a prefix of the full one, or empty once the member has ended.
TEST(InfoWalk, TruncatedMembersStayInside) {
    for (uint32_t version : {18u, 28u}) {
        const std::vector<uint8_t> full = buildW3i(version, SampleTexts);
        for (size_t length = 0; length <= full.size(); ++length) {
            const std::vector<uint8_t> member(full.begin(),
                                              full.begin() + static_cast<std::ptrdiff_t>(length));
            const InfoTexts texts = walkInfoTexts(member);
            for (size_t i = 0; i < InfoTextCount; ++i) {
                EXPECT_TRUE(std::string_view(SampleTexts[i]).starts_with(texts.texts[i]))
                    << "version " << version << " length " << length << " text " << i;
            }
        }
    }
}

TEST(InfoWalk, SkipPastTheEndGivesEmptyLoadingTexts) {
    std::vector<uint8_t> member = buildW3i(25, SampleTexts);
    const size_t playersEnd = 12 + 10 + 9 + 12 + 2; // after the players' terminator
    member.resize(playersEnd + 30);
    const InfoTexts texts = walkInfoTexts(member);
    EXPECT_EQ(texts[InfoPlayers], "2");
    EXPECT_EQ(texts[InfoLoadingText], "");
    EXPECT_EQ(texts[InfoLoadingSubtitle], "");
    // The 65 bytes are not all there: their facts are unknown, the version is known.
    EXPECT_EQ(texts.facts.formatVersion, 25u);
    EXPECT_FALSE(texts.facts.tileset);
    EXPECT_FALSE(texts.facts.playableWidth);

    member = buildW3i(25, SampleTexts);
    member.resize(playersEnd + 65);
    EXPECT_EQ(walkInfoTexts(member).facts.tileset, 'L');
    EXPECT_FALSE(walkInfoTexts(std::vector<uint8_t>{25, 0, 0}).facts.formatVersion);
}

} // namespace
} // namespace tolvane
