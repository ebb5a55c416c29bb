/*
 * Checks that ZeroedArray and the allocation functions under it hand out zeroed blocks and report
 * failure by false or null.
 */
#include "platform/zeroed_memory.h"

#include <cstdint>
#include <gtest/gtest.h>

namespace tolvane {
namespace {

TEST(ZeroedMemory, BlocksComeZeroedAndImpossibleSizesFailQuietly) {
    ZeroedArray<uint32_t> words;
    ASSERT_TRUE(words.allocate(1000));
    ASSERT_EQ(words.size(), 1000u);
    for (size_t i = 0; i < words.size(); ++i) {
        ASSERT_EQ(words[i], 0u) << i;
        // Dirties the whole block, so that old memory handed back by the second allocate without
        // zeroing would show.
        words[i] = 0xFFFFFFFF;
    }
    ASSERT_TRUE(words.allocate(1000)); // a fresh block, zeroed again
    EXPECT_EQ(words[999], 0u);

    EXPECT_TRUE(words.allocate(0));
    EXPECT_TRUE(words.empty());
    EXPECT_EQ(words.data(), nullptr);
    EXPECT_FALSE(words.allocate(SIZE_MAX / 2)); // byte size overflows
    // One element more than the limit holds.
    EXPECT_FALSE(words.allocate(MaxZeroedAllocation / sizeof(uint32_t) + 1));
    EXPECT_TRUE(words.empty());
    EXPECT_EQ(allocateZeroed(0), nullptr);
    EXPECT_EQ(allocateZeroed(SIZE_MAX), nullptr);
    releaseZeroed(nullptr);
}

} // namespace
} // namespace tolvane
