/*
 * Checks how a sector is unpacked according to its leading mask byte, and how each kind of failure
 * reaches the caller. decompressInto is the usual route: it fills a fresh buffer with a marker
 * value, decompresses into it and hands back the return value, length and bytes, so a test can
 * also prove that nothing was written. Bad arguments and unknown mask bits return false; a damaged
 * or cut stream returns true and shows only in the length. Tests that need input and output in one
 * buffer call decompressSector directly.
 */
#include "compress/decompress.h"
#include "platform/lasterror.h"
#include "tests/support/implode_encoder.h"
#include "tests/support/sector_compressor.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tolvane {
namespace {

using test::compressSector;
using test::ImplodeLiterals;
using test::ImplodeSettings;

constexpr uint8_t Untouched = 0xEE; // fills output buffers that must stay as they were
// Set before a call that must fail without touching the last error; finding it again afterwards
// shows that no error was stored.
constexpr uint32_t SentinelError = 12345;

struct SectorResult {
    bool ok;
    uint32_t outLength;
    std::vector<uint8_t> out; // the first outLength bytes on success, the whole buffer otherwise
};

// Decompresses a sector into a separate buffer of `capacity` bytes.
SectorResult decompressInto(const std::vector<uint8_t>& sector, uint32_t capacity) {
    std::vector<uint8_t> out(capacity, Untouched);
    uint32_t outLength = capacity;
    const bool ok = decompressSector(out.data(), &outLength, sector.data(),
                                     static_cast<uint32_t>(sector.size()));
    if (ok) {
        // The length comes from the code under test, so the clamp keeps a wrong one from growing
        // the buffer; callers still see it in outLength.
        out.resize(std::min(outLength, capacity));
    }
    return {ok, outLength, out};
}

// A capacity that holds both the data and its sector without making the sector look stored.
uint32_t capacityFor(const std::vector<uint8_t>& data, const std::vector<uint8_t>& sector) {
    // An input as long as the capacity is copied as it stands, so the capacity must exceed the
    // sector. Random bytes may not shrink: 4096 bytes in a 4100-byte sector would need 4101.
    return static_cast<uint32_t>(std::max(data.size(), sector.size() + 1));
}

TEST(DecompressSector, RefusesMissingOrOversizedArgumentsWithError87) {
    // Longer than the 9 bytes that the last row claims, so even a decoder that read them all would
    // stay inside the buffer.
    std::vector<uint8_t> in(16, 0x02);
    std::vector<uint8_t> out(8, Untouched);
    struct Row {
        const char* name;
        uint8_t* out;
        // outLength is local to the loop below, so a row says whether to pass its address rather
        // than holding the pointer.
        bool withOutLength;
        const uint8_t* in;
        uint32_t inLength;
    };
    const Row rows[] = {
        {"missing out", nullptr, true, in.data(), 4},
        {"missing outLength", out.data(), false, in.data(), 4},
        {"missing in", out.data(), true, nullptr, 4},
        {"empty input", out.data(), true, in.data(), 0},
        {"input longer than the capacity", out.data(), true, in.data(), 9},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Cleared for each row, or the error left by the row before would satisfy the check.
        setLastError(0);
        uint32_t outLength = 8;
        EXPECT_FALSE(decompressSector(row.out, row.withOutLength ? &outLength : nullptr, row.in,
                                      row.inLength));
        EXPECT_EQ(getLastError(), ErrorInvalidParameter);
        EXPECT_EQ(outLength, 8u);
        EXPECT_EQ(out, std::vector<uint8_t>(8, Untouched));
    }
}

TEST(DecompressSector, InputAsLongAsTheCapacityIsCopiedAsStored) {
    // 0x10 would be refused as a mask: a stored sector's first byte is content.
    const std::vector<uint8_t> stored{0x10, 0x02, 0x08, 0x00, 0xFF};
    const SectorResult copied = decompressInto(stored, 5);
    EXPECT_TRUE(copied.ok);
    EXPECT_EQ(copied.outLength, 5u);
    EXPECT_EQ(copied.out, stored);

    std::vector<uint8_t> inPlace = stored;
    uint32_t outLength = 5;
    EXPECT_TRUE(decompressSector(inPlace.data(), &outLength, inPlace.data(), 5));
    EXPECT_EQ(outLength, 5u);
    EXPECT_EQ(inPlace, stored);
}

TEST(DecompressSector, MaskZeroCopiesTheBytesBehindIt) {
    // 10 bytes is less than the capacity of 4096, so the first byte is read as a mask and the
    // other 9 come out.
    const std::vector<uint8_t> sector{0x00, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const SectorResult result = decompressInto(sector, 4096);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.outLength, 9u);
    EXPECT_EQ(result.out, std::vector<uint8_t>(sector.begin() + 1, sector.end()));
}

TEST(DecompressSector, RefusesMaskBitsThatNameNoMethod) {
    const std::vector<uint8_t> text = test::sampleText(300);
    for (const uint8_t bit : {0x04, 0x10, 0x20}) {
        // Each unknown bit is tried alone and next to valid ones, as 0x10 with 0x0A makes 0x1A:
        // the valid bits must not get the sector partly decoded before the refusal.
        for (const uint8_t known : {0x00, 0x02, 0x0A}) {
            SCOPED_TRACE("mask " + std::to_string(bit | known));
            std::vector<uint8_t> sector = compressSector(known, text);
            sector[0] |= bit;
            setLastError(SentinelError);
            const SectorResult result = decompressInto(sector, 4096);
            EXPECT_FALSE(result.ok);
            EXPECT_EQ(result.outLength, 4096u);
            EXPECT_EQ(result.out, std::vector<uint8_t>(4096, Untouched));
            EXPECT_EQ(getLastError(), SentinelError);
        }
    }
}

// Every supported mask gives the data back, whether the sector sits in its own buffer or
// shares the output buffer (the scratch buffer must keep a method off its own input).
TEST(DecompressSector, RoundTripsTextAndRandomBytes) {
    const std::vector<uint8_t> samples[] = {test::sampleText(4096), test::randomBytes(4096),
                                            test::sampleText(70000, 7)};
    const ImplodeSettings settings[] = {
        {ImplodeLiterals::Binary, 4}, {ImplodeLiterals::Ascii, 5}, {ImplodeLiterals::Ascii, 6}};
    for (const std::vector<uint8_t>& data : samples) {
        for (const uint8_t mask : {0x02, 0x08, 0x0A}) {
            for (const ImplodeSettings& implode : settings) {
                SCOPED_TRACE("mask " + std::to_string(mask) + ", " + std::to_string(data.size()) +
                             " bytes, dictionary bits " + std::to_string(implode.dictionaryBits));
                const std::vector<uint8_t> sector = compressSector(mask, data, implode);
                const uint32_t capacity = capacityFor(data, sector);

                const SectorResult separate = decompressInto(sector, capacity);
                EXPECT_TRUE(separate.ok);
                EXPECT_TRUE(separate.out == data);

                std::vector<uint8_t> shared = sector;
                shared.resize(capacity);
                uint32_t outLength = capacity;
                EXPECT_TRUE(decompressSector(shared.data(), &outLength, shared.data(),
                                             static_cast<uint32_t>(sector.size())));
                shared.resize(std::min(outLength, capacity));
                EXPECT_TRUE(shared == data);
            }
        }
    }
}

// The sector sits inside the output buffer but past its start: a method writing the whole
// capacity into out would overwrite input it has not read yet.
TEST(DecompressSector, SingleMethodKeepsOffInputLaterInTheOutputBuffer) {
    const std::vector<uint8_t> data = test::sampleText(8000);
    for (const uint8_t mask : {0x02, 0x08}) {
        SCOPED_TRACE("mask " + std::to_string(mask));
        const std::vector<uint8_t> sector = compressSector(mask, data);
        const uint32_t capacity = static_cast<uint32_t>(data.size());
        // Just past the sector's own length from the start, so only the capacity reaches it.
        const size_t inputOffset = sector.size() + 1;
        // Holds whichever reaches further, the output or the shifted sector. A 3000-byte sector
        // would sit at 3001 to 6000, inside the 8000 bytes that the output fills.
        std::vector<uint8_t> buffer(std::max<size_t>(capacity, inputOffset + sector.size()));
        std::copy(sector.begin(), sector.end(), buffer.begin() + inputOffset);
        uint32_t outLength = capacity;
        EXPECT_TRUE(decompressSector(buffer.data(), &outLength, buffer.data() + inputOffset,
                                     static_cast<uint32_t>(sector.size())));
        ASSERT_EQ(outLength, capacity);
        EXPECT_TRUE(std::equal(data.begin(), data.end(), buffer.begin()));
    }
}

TEST(DecompressSector, CorruptOrShortStreamsReportTheLengthTheyProduced) {
    const std::vector<uint8_t> text = test::sampleText(2000);
    std::vector<uint8_t> badChecksum = compressSector(0x02, text);
    // The last byte belongs to the check value that ends a zlib stream, so the packed data stays
    // whole and only the check fails.
    badChecksum.back() ^= 0x01;
    std::vector<uint8_t> cutZlib = compressSector(0x02, text);
    cutZlib.resize(cutZlib.size() / 2);
    std::vector<uint8_t> cutImplode = compressSector(0x08, text);
    cutImplode.resize(cutImplode.size() / 2);
    struct Row {
        const char* name;
        std::vector<uint8_t> sector;
        uint32_t capacity;
        uint32_t expectedLength;
    };
    // The return value is true for every row, so the length is what tells them apart. The zlib
    // rows give 0, while implode keeps what it decoded: with one byte too little room it fills all
    // 1999. Its 4-byte stream is too short to be accepted and gives 0.
    const Row rows[] = {
        {"zlib, bad check value", badChecksum, 2000, 0},
        {"zlib, cut in half", cutZlib, 2000, 0},
        {"zlib, output larger than the capacity", compressSector(0x02, text), 1999, 0},
        {"implode of 4 bytes", {0x08, 0x00, 0x06, 0x01, 0xFF}, 2000, 0},
        {"implode, output larger than the capacity", compressSector(0x08, text), 1999, 1999},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const SectorResult result = decompressInto(row.sector, row.capacity);
        EXPECT_TRUE(result.ok);
        EXPECT_EQ(result.outLength, row.expectedLength);
    }
    const SectorResult cut = decompressInto(cutImplode, 2000);
    EXPECT_TRUE(cut.ok);
    // The length depends on where the cut falls, so only its bounds are fixed; what did come out
    // must be the beginning of the text.
    EXPECT_GT(cut.outLength, 0u);
    EXPECT_LT(cut.outLength, 2000u);
    EXPECT_TRUE(std::equal(cut.out.begin(), cut.out.end(), text.begin()));
}

} // namespace
} // namespace tolvane
