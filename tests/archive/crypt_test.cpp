/*
 * Checks the name hash and the block cipher that archives rely on. The hash is held to fixed
 * values and to its rules on letter case and backslashes; the cipher is checked by encrypting a
 * predictable block and decrypting it with the same key, and by showing that the key and the
 * preceding words affect the result.
 */
#include "archive/crypt.h"

#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tolvane {
namespace {

struct HashCase {
    const char* name;
    HashKind kind;
    uint32_t hash;
};

TEST(HashString, KnownValues) {
    // An empty name returns the same starting value for all four kinds. "Maps\\" gives it too
    // under FileKey, because nothing follows its last backslash.
    static constexpr HashCase Cases[] = {
        {"abc", TableOffset, 0xF434F751},      {"ABC", TableOffset, 0xF434F751},
        {"abc", NameCheckA, 0xAAB2C1A5},       {"ABC", NameCheckA, 0xAAB2C1A5},
        {"abc", NameCheckB, 0x34300855},       {"ABC", NameCheckB, 0x34300855},
        {"(hash table)", FileKey, 0xC3AF3770}, {"(block table)", FileKey, 0xEC83B3A3},
        {"", TableOffset, 0x7FED7FED},         {"", NameCheckA, 0x7FED7FED},
        {"", NameCheckB, 0x7FED7FED},          {"", FileKey, 0x7FED7FED},
        {"Maps\\", FileKey, 0x7FED7FED},
    };
    for (const HashCase& c : Cases) {
        EXPECT_EQ(hashString(c.name, c.kind), c.hash) << c.name << " kind " << c.kind;
    }
}

TEST(HashString, FileKeyHashesOnlyThePartBehindTheLastBackslash) {
    const uint32_t bare = hashString("war3map.w3i", FileKey);
    EXPECT_EQ(hashString("Units\\Human\\war3map.w3i", FileKey), bare);
    // A forward slash does not separate folders here, so the whole name is hashed. The next check
    // shows that NameCheckA, unlike FileKey, includes the folder.
    EXPECT_NE(hashString("Units/war3map.w3i", FileKey), bare);
    EXPECT_NE(hashString("Units\\war3map.w3i", NameCheckA), hashString("war3map.w3i", NameCheckA));
}

TEST(HashString, FoldsOnlyAsciiLetters) {
    for (HashKind kind : {TableOffset, NameCheckA, NameCheckB, FileKey}) {
        EXPECT_EQ(hashString("War3Map.W3I", kind), hashString("war3map.w3i", kind));
        // 0xE9 and 0xC9 are the small and capital e-acute of Latin-1: not folded.
        EXPECT_NE(hashString("\xE9", kind), hashString("\xC9", kind));
    }
}

std::vector<uint8_t> sampleBlock(size_t length) {
    std::vector<uint8_t> block(length);
    for (size_t i = 0; i < length; ++i) {
        // Wraps modulo 256: the bytes start 11, 48, 85, and index 7 gives 270, stored as 14. As 37
        // is odd, all 256 values appear before the pattern repeats.
        block[i] = static_cast<uint8_t>(i * 37 + 11);
    }
    return block;
}

TEST(BlockCipher, EncryptThenDecryptRestoresTheBlockAndLeavesTheTailAlone) {
    // The cipher works on whole 4-byte words: of 10 bytes it changes 8, and 4099 leaves a tail of
    // 3. Lengths 0 and 3 hold no word, so the block must stay as it was.
    for (size_t length : {0u, 3u, 4u, 10u, 64u, 4099u}) {
        const std::vector<uint8_t> plain = sampleBlock(length);
        std::vector<uint8_t> block = plain;
        encryptBlock(block.data(), static_cast<uint32_t>(length), 0x12345678);
        const size_t wholeWords = length / 4 * 4;
        EXPECT_EQ(std::vector<uint8_t>(block.begin() + wholeWords, block.end()),
                  std::vector<uint8_t>(plain.begin() + wholeWords, plain.end()))
            << "length " << length;
        if (wholeWords > 0) {
            EXPECT_NE(block, plain) << "length " << length;
        }
        decryptBlock(block.data(), static_cast<uint32_t>(length), 0x12345678);
        EXPECT_EQ(block, plain) << "length " << length;
    }
}

TEST(BlockCipher, KeyAndChainingMatter) {
    std::vector<uint8_t> a = sampleBlock(16);
    std::vector<uint8_t> b = a;
    encryptBlock(a.data(), 16, 1);
    encryptBlock(b.data(), 16, 2);
    EXPECT_NE(a, b);
    // Each word feeds the next one's keystream: a block decrypted from its second word on
    // does not come out right.
    const std::vector<uint8_t> plain = sampleBlock(16);
    std::vector<uint8_t> c = plain;
    encryptBlock(c.data(), 16, 7);
    // Starts at the second word with the original key, so the first word never enters the
    // keystream.
    decryptBlock(c.data() + 4, 12, 7);
    EXPECT_NE(std::vector<uint8_t>(c.begin() + 4, c.end()),
              std::vector<uint8_t>(plain.begin() + 4, plain.end()));
}

} // namespace
} // namespace tolvane
