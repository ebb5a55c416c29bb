/*
 * Computes name hashes and enciphers blocks of words from one shared table built at compile time.
 * hashString uses the row of its kind, while the two block functions share the last row and mirror
 * each other: both feed the plain word back into the running sum, so one undoes the other when key
 * and length agree.
 */
#include "archive/crypt.h"

#include "platform/ascii_case.h"
#include "platform/little_endian.h"

#include <array>

namespace tolvane {

namespace {

constexpr uint32_t RowLength = 256;
constexpr uint32_t CipherRow = 4;
constexpr uint32_t SeedStart = 0x00100001;
constexpr uint32_t SeedModulus = 0x2AAAAB;
constexpr uint32_t HashSeed1 = 0x7FED7FED;
constexpr uint32_t HashSeed2 = 0xEEEEEEEE;
constexpr uint32_t CipherSeed = 0xEEEEEEEE;

constexpr uint32_t nextSeed(uint32_t seed) {
    // For a seed below SeedModulus the product stays under 2^32, so nothing wraps before the
    // remainder is taken.
    return (seed * 125 + 3) % SeedModulus;
}

// Five rows of 256 words; row k (words 256 * k to 256 * k + 255) serves HashKind k for k
// below 4, row 4 the cipher. Computed by the compiler: the seed runs through the table column
// by column, two steps a word.
constexpr std::array<uint32_t, 5 * RowLength> CryptTable = [] {
    std::array<uint32_t, 5 * RowLength> table{};
    uint32_t seed = SeedStart;
    for (uint32_t i = 0; i < RowLength; ++i) {
        // Rows must stay the inner loop, as the order of the seeds fixes the table: the first two
        // end in 0x55C6 and 0x36E2, which makes word 0 0x55C636E2.
        for (uint32_t row = 0; row <= CipherRow; ++row) {
            seed = nextSeed(seed);
            const uint32_t high = (seed & 0xFFFF) << 16;
            seed = nextSeed(seed);
            const uint32_t low = seed & 0xFFFF;
            table[i + RowLength * row] = high | low;
        }
    }
    return table;
}();

// The next key of the cipher's key schedule.
uint32_t nextKey(uint32_t key) {
    return ((~key << 21) + 0x11111111) | (key >> 11);
}

} // namespace

uint32_t hashString(const char* name, HashKind kind) {
    const auto* c = reinterpret_cast<const uint8_t*>(name);
    if (kind == FileKey) {
        for (const uint8_t* p = c; *p != 0; ++p) {
            // Only a backslash separates: a\b.txt hashes as b.txt, and a name that ends in one
            // returns HashSeed1 unchanged.
            if (*p == '\\') {
                c = p + 1;
            }
        }
    }
    const uint32_t* row = CryptTable.data() + RowLength * kind;
    uint32_t s1 = HashSeed1;
    uint32_t s2 = HashSeed2;
    for (; *c != 0; ++c) {
        const uint32_t u = static_cast<uint8_t>(upperAscii(static_cast<char>(*c)));
        s1 = row[u] ^ (s1 + s2);
        s2 = u + s1 + s2 + (s2 << 5) + 3;
    }
    return s1;
}

void decryptBlock(void* words, uint32_t byteLength, uint32_t key) {
    auto* p = static_cast<uint8_t*>(words);
    const uint32_t* cipherRow = CryptTable.data() + RowLength * CipherRow;
    uint32_t s2 = CipherSeed;
    for (uint32_t n = byteLength / 4; n > 0; --n, p += 4) {
        s2 += cipherRow[key & 0xFF];
        const uint32_t plain = readLE32(p) ^ (key + s2);
        writeLE32(p, plain);
        key = nextKey(key);
        s2 = plain + s2 + (s2 << 5) + 3;
    }
}

void encryptBlock(void* words, uint32_t byteLength, uint32_t key) {
    auto* p = static_cast<uint8_t*>(words);
    const uint32_t* cipherRow = CryptTable.data() + RowLength * CipherRow;
    uint32_t s2 = CipherSeed;
    for (uint32_t n = byteLength / 4; n > 0; --n, p += 4) {
        s2 += cipherRow[key & 0xFF];
        // The plain word is saved before the write overwrites it, because s2 must advance by the
        // same value as in decryptBlock.
        const uint32_t plain = readLE32(p);
        writeLE32(p, plain ^ (key + s2));
        key = nextKey(key);
        s2 = plain + s2 + (s2 << 5) + 3;
    }
}

} // namespace tolvane
