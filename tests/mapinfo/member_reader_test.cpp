/*
 * Checks reading a named member out of an open archive by building small maps on disk, opening
 * them and comparing what comes back with the text they were built from. Sample text is a function
 * of length and seed, so a test can rebuild the expected bytes and tell one map's members from
 * another's of the same name. The tests cover two archives open together, members of no length,
 * and two threads working on separate maps.
 */
#include "archive/archive.h"
#include "archive/records.h"
#include "mapinfo/member_reader.h"
#include "tests/support/archive_builder.h"
#include "tests/support/sector_compressor.h"

#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace tolvane::test {
namespace {

using MemberReader = ArchiveTest;

// A map whose two members have the same names as in every other map but content of its own.
Bytes mapWithSeed(uint32_t seed) {
    return ArchiveBuilder(3, 16)
        .add("war3map.w3i", sampleText(3000, seed),
             {Exists | Compressed | Encrypted | KeyAdjusted, maskEncoder(0x02)})
        .add("war3map.wts", sampleText(5000, seed + 100), {Exists | Imploded, implodeEncoder()})
        .bytes();
}

// An absent block and a failed read both come back as no bytes, so a comparison with non-empty
// text fails for either. Copying stops at count, which leaves out spare zeros. An empty member
// would look the same as a failure here, so the test for it looks at the block itself.
Bytes contentOf(const std::optional<MemberBlock>& block) {
    if (!block || !block->readSucceeded) {
        return {};
    }
    return Bytes(block->bytes.begin(), block->bytes.begin() + block->count);
}

TEST_F(MemberReader, ReadsFromTheArchiveItIsGivenWhicheverComesFirstInSearchOrder) {
    const auto first = write(mapWithSeed(1), "first.w3x");
    const auto second = write(ArchiveBuilder()
                                  .add("war3map.w3i", sampleText(40, 2))
                                  .add("only.txt", Bytes(3, 'x'))
                                  .bytes(),
                              "second.w3x");
    Archive* archives[2] = {};
    ASSERT_TRUE(openArchive(first.c_str(), 1, 0, &archives[0]));
    ASSERT_TRUE(openArchive(second.c_str(), 0, 0, &archives[1]));

    // Both archives hold this name with different text, 40 bytes against 3000, so a lookup that
    // went through all open archives would give one of these two reads the wrong bytes.
    EXPECT_EQ(contentOf(readMember(*archives[1], "war3map.w3i", 0)), sampleText(40, 2));
    EXPECT_EQ(contentOf(readMember(*archives[0], "war3map.w3i", 0)), sampleText(3000, 1));
    EXPECT_FALSE(readMember(*archives[0], "only.txt", 0).has_value());
    // Asking for 2 spare zeros makes the three-byte member a block of five bytes.
    const std::optional<MemberBlock> withSpare = readMember(*archives[1], "only.txt", 2);
    ASSERT_TRUE(withSpare.has_value());
    EXPECT_EQ(withSpare->bytes, (Bytes{'x', 'x', 'x', 0, 0}));
}

TEST_F(MemberReader, AnEmptyMemberIsReadWhole) {
    const auto map = write(ArchiveBuilder().add("empty.txt", Bytes{}).bytes(), "empty.w3x");
    Archive* archive = nullptr;
    ASSERT_TRUE(openArchive(map.c_str(), 0, 0, &archive));
    for (const size_t spareZeros : {size_t{0}, size_t{1}}) {
        // Starts as Absent so that Whole can only have been set by the call.
        MemberState state = MemberState::Absent;
        const std::optional<MemberBlock> block =
            readMember(*archive, "empty.txt", spareZeros, &state);
        ASSERT_TRUE(block.has_value());
        EXPECT_EQ(state, MemberState::Whole) << spareZeros;
        EXPECT_TRUE(block->whole());
        EXPECT_EQ(block->count, 0u);
    }
}

// Two threads each open their own map over and over and read its members while the other does
// the same with a map of the same member names: every read must deliver its own map's bytes.
TEST_F(MemberReader, ThreadsReadingTwoMapsAtOnceNeverMixTheirMembers) {
    constexpr int Rounds = 150;
    const std::filesystem::path paths[2] = {write(mapWithSeed(7), "a.w3x"),
                                            write(mapWithSeed(8), "b.w3x")};
    std::atomic<int> goodReads{0};
    std::atomic<int> badReads{0};
    const auto readOwnMap = [&](int which) {
        // Follows the seeds given to mapWithSeed above: thread 0 expects 7 and 107, thread 1
        // expects 8 and 108.
        const uint32_t seed = 7 + static_cast<uint32_t>(which);
        const Bytes info = sampleText(3000, seed);
        const Bytes strings = sampleText(5000, seed + 100);
        for (int round = 0; round < Rounds; ++round) {
            Archive* archive = nullptr;
            if (!openArchive(paths[which].c_str(), 0, 0, &archive)) {
                ++badReads;
                continue;
            }
            const bool same = contentOf(readMember(*archive, "war3map.w3i", 0)) == info &&
                              contentOf(readMember(*archive, "war3map.wts", 0)) == strings;
            // One good read stands for a whole round with both members right, which is why the
            // final total is 2 * 150 = 300. A failed close adds a bad read on top of it.
            ++(same ? goodReads : badReads);
            if (!closeArchive(archive)) {
                ++badReads;
            }
        }
    };
    std::thread other(readOwnMap, 1);
    readOwnMap(0);
    // The join must come before the counters are checked, and before the paths and counters that
    // the lambda holds by reference go out of scope.
    other.join();
    EXPECT_EQ(badReads.load(), 0);
    EXPECT_EQ(goodReads.load(), 2 * Rounds);
}

} // namespace
} // namespace tolvane::test
