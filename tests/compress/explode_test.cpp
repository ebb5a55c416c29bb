/*
 * Checks the explode decoder with fixed streams, damaged ones and one that outgrows its window.
 * ExplodeRun stands on both sides of it: read hands out the stream, write collects the output up
 * to a capacity, and the result code tells why decoding ended. Rows pair a stream with the
 * expected result and bytes, since output decoded before an error is kept. The fixed vectors also
 * test the token writer, which builds streams for later tests, and streamBits spells out single
 * codes to check the code tables.
 */
#include "compress/explode.h"
#include "compress/implode_codes.h"
#include "tests/support/hex_bytes.h"
#include "tests/support/implode_encoder.h"
#include "tests/support/sector_compressor.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace tolvane {
namespace {

using test::fromHex;
using test::ImplodeLiterals;
using test::ImplodeTokenWriter;

std::vector<uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

// Feeds a stream to explode and collects what it writes, up to a capacity.
struct ExplodeRun {
    std::vector<uint8_t> stream;
    size_t inputPosition = 0;
    std::vector<uint8_t> output;
    size_t capacity = std::numeric_limits<size_t>::max();
    ExplodeResult result = ExplodeResult::Done;

    // The run is its own callback context, so it must stay where it is while explode works. Both
    // callbacks answer with the bytes they handled: 0 from read means the end of the stream, and a
    // short count from write means the output is full.
    static uint32_t read(uint8_t* buffer, uint32_t size, void* context) {
        auto& run = *static_cast<ExplodeRun*>(context);
        const size_t n = std::min<size_t>(size, run.stream.size() - run.inputPosition);
        std::copy_n(run.stream.begin() + static_cast<std::ptrdiff_t>(run.inputPosition), n, buffer);
        run.inputPosition += n;
        return static_cast<uint32_t>(n);
    }

    static uint32_t write(const uint8_t* buffer, uint32_t size, void* context) {
        auto& run = *static_cast<ExplodeRun*>(context);
        // output never grows past capacity, so the subtraction cannot wrap. With 5 allowed and 2
        // stored, a write of 11 takes 3 and returns 3.
        const size_t n = std::min<size_t>(size, run.capacity - run.output.size());
        run.output.insert(run.output.end(), buffer, buffer + n);
        return static_cast<uint32_t>(n);
    }
};

ExplodeRun runExplode(std::vector<uint8_t> stream,
                      size_t capacity = std::numeric_limits<size_t>::max()) {
    ExplodeRun run;
    run.stream = std::move(stream);
    run.capacity = capacity;
    run.result = explode(ExplodeRun::read, ExplodeRun::write, &run);
    return run;
}

const std::vector<uint8_t> AiPattern = bytesOf("AIAIAIAIAIAIA");

// One token of a vector: a literal byte, or a copy when length is not 0.
struct Token {
    uint8_t literal = 0;
    // This alone decides the kind, so {'A'} is a literal and {0, 11, 2} copies 11 bytes from 2
    // back; a literal byte of 0 stays possible.
    uint32_t length = 0;
    uint32_t distance = 0;
};

struct VectorRow {
    const char* name;
    ImplodeLiterals literals;
    int dictionaryBits;
    std::vector<Token> tokens;
    std::string streamHex; // the stream the tokens make, end code included
    std::string unusedHex; // bytes after the stream, which explode ignores
    std::vector<uint8_t> expected;
};

// Makes 2 + 2 + 4 + 5 = 13 bytes, each copy reaching back exactly to the start of the output. The
// single copy of 11 at distance 2 makes the same text by overlapping itself, reading bytes it has
// just written.
const std::vector<Token> AiCopies = {{'A'}, {'I'}, {0, 2, 2}, {0, 4, 4}, {0, 5, 8}};

const std::vector<VectorRow>& testVectors() {
    static const std::vector<VectorRow> rows = {
        {"binary literals, copy 11 at distance 2",
         ImplodeLiterals::Binary,
         4,
         {{'A'}, {'I'}, {0, 11, 2}},
         "00 04 82 24 25 8f 80 7f",
         "",
         AiPattern},
        {"copies (2,2) (4,4) (5,8)", ImplodeLiterals::Binary, 4, AiCopies,
         "00 04 82 24 ed cd d3 5f c0 3f", "", AiPattern},
        {"coded literals, 1024-byte dictionary", ImplodeLiterals::Ascii, 4, AiCopies,
         "01 04 62 c1 de 3c fd 05 fc 03", "", AiPattern},
        {"immediate end code, then an unused byte",
         ImplodeLiterals::Binary,
         6,
         {},
         "00 06 01 ff",
         "00",
         {}},
    };
    return rows;
}

TEST(Explode, DecodesTheFormatTestVectors) {
    for (const VectorRow& row : testVectors()) {
        SCOPED_TRACE(row.name);
        // unusedHex brings the end-code row up to 5 bytes, since explode refuses a 4-byte input
        // even if it is a whole stream.
        const ExplodeRun run = runExplode(fromHex(row.streamHex + " " + row.unusedHex));
        EXPECT_EQ(run.result, ExplodeResult::Done);
        EXPECT_EQ(run.output, row.expected);
    }
}

// The test encoder writes the vectors' tokens bit for bit, so the streams it builds for the
// other tests follow the format too.
TEST(Explode, TokenWriterReproducesTheTestVectors) {
    for (const VectorRow& row : testVectors()) {
        SCOPED_TRACE(row.name);
        ImplodeTokenWriter writer(row.literals, row.dictionaryBits);
        for (const Token& token : row.tokens) {
            if (token.length == 0) {
                writer.literal(token.literal);
            } else {
                writer.copy(token.length, token.distance);
            }
        }
        EXPECT_EQ(writer.finish(), fromHex(row.streamHex));
    }
}

// The bits a symbol's code puts in the stream, first bit first: the canonical code inverted,
// most significant bit first.
template <size_t Symbols>
std::string streamBits(const std::array<uint8_t, Symbols>& lengths, size_t symbol) {
    const auto codes = implode::canonicalCodes(lengths);
    std::string bits;
    // Runs from the top bit down and swaps 0 and 1: a 2-bit code 00 comes out as "11", and eight 1
    // bits as "00000000".
    for (int bit = lengths[symbol] - 1; bit >= 0; --bit) {
        bits += ((codes[symbol] >> bit) & 1) != 0 ? '0' : '1';
    }
    return bits;
}

TEST(ImplodeCodes, ExpandToTheDocumentedCodes) {
    using namespace implode;
    EXPECT_EQ(streamBits(LiteralCodeLengths, ' '), "1111");
    EXPECT_EQ(streamBits(LengthCodeLengths, 0), "11");
    EXPECT_EQ(streamBits(LengthCodeLengths, 15), "0000000");
    EXPECT_EQ(streamBits(DistanceCodeLengths, 0), "11");
    EXPECT_EQ(streamBits(DistanceCodeLengths, 63), "00000000");
    for (size_t symbol = 48; symbol < 64; ++symbol) {
        EXPECT_EQ(DistanceCodeLengths[symbol], 8) << "distance symbol " << symbol;
    }
    EXPECT_EQ(*std::max_element(LiteralCodeLengths.begin(), LiteralCodeLengths.end()),
              MaxCodeLength);
}

// Only one byte exists when the copy asks for distance 2, so decoding must stop there and keep
// just the A.
std::vector<uint8_t> copyBeforeStart() {
    ImplodeTokenWriter writer(ImplodeLiterals::Binary, 4);
    writer.literal('A');
    writer.copy(3, 2);
    return writer.finish();
}

// Has the tokens of the first vector but coded literals and 5 dictionary bits, so all 13 bytes
// decode before the input runs out.
std::vector<uint8_t> withoutEndCode() {
    ImplodeTokenWriter writer(ImplodeLiterals::Ascii, 5);
    writer.literal('A');
    writer.literal('I');
    writer.copy(11, 2);
    return writer.finishWithoutEnd();
}

// length must not exceed the bytes in hex, or resize would append zeros rather than cut.
std::vector<uint8_t> prefix(const std::string& hex, size_t length) {
    std::vector<uint8_t> bytes = fromHex(hex);
    bytes.resize(length);
    return bytes;
}

struct ErrorRow {
    const char* name;
    std::vector<uint8_t> stream;
    size_t capacity;
    ExplodeResult result;
    std::vector<uint8_t> expected;
};

constexpr size_t Unlimited = std::numeric_limits<size_t>::max();
const char* const FirstVector = "00 04 82 24 25 8f 80 7f";

TEST(Explode, StopsOnBadStreamsWithWhatItDecoded) {
    // The capacity rows share a stream that makes 13 bytes: 5 stops inside its copy, 0 stops
    // before the first byte, and 13 is enough, because OutputFull means that a byte was refused,
    // not that the room is used up. A cut at 7 bytes hits only the end code, so the output is
    // whole and yet the result is InputEnded.
    const ErrorRow rows[] = {
        {"literal coding 2",
         fromHex("02 04 82 24 25 8f 80 7f"),
         Unlimited,
         ExplodeResult::BadHeader,
         {}},
        {"dictionary bits 3",
         fromHex("00 03 82 24 25 8f 80 7f"),
         Unlimited,
         ExplodeResult::BadHeader,
         {}},
        {"dictionary bits 7",
         fromHex("00 07 82 24 25 8f 80 7f"),
         Unlimited,
         ExplodeResult::BadHeader,
         {}},
        {"4 bytes, though a whole empty stream",
         fromHex("00 06 01 ff"),
         Unlimited,
         ExplodeResult::BadHeader,
         {}},
        {"empty input", {}, Unlimited, ExplodeResult::BadHeader, {}},
        {"copy reaching before the start", copyBeforeStart(), Unlimited, ExplodeResult::BadDistance,
         bytesOf("A")},
        {"cut inside the copy token", prefix(FirstVector, 5), Unlimited, ExplodeResult::InputEnded,
         bytesOf("AI")},
        {"cut inside the end code", prefix(FirstVector, 7), Unlimited, ExplodeResult::InputEnded,
         AiPattern},
        {"no end code", withoutEndCode(), Unlimited, ExplodeResult::InputEnded, AiPattern},
        {"capacity reached inside a copy", fromHex(FirstVector), 5, ExplodeResult::OutputFull,
         bytesOf("AIAIA")},
        {"capacity of 0", fromHex(FirstVector), 0, ExplodeResult::OutputFull, {}},
        {"capacity exactly the output", fromHex(FirstVector), 13, ExplodeResult::Done, AiPattern},
    };
    for (const ErrorRow& row : rows) {
        SCOPED_TRACE(row.name);
        const ExplodeRun run = runExplode(row.stream, row.capacity);
        EXPECT_EQ(run.result, row.result);
        EXPECT_EQ(run.output, row.expected);
    }
}

// Past one window of output the decoder must keep the bytes a copy reaches back to, and stop
// exactly at the capacity even when it falls in a later window.
TEST(Explode, CopiesReachTheWholeDictionaryAcrossWindows) {
    // 3000 bytes more than the longest distance, so that a copy can reach that far; being random,
    // the bytes expose a copy taken from the wrong place.
    const std::vector<uint8_t> noise = test::randomBytes(implode::MaxDistance + 3000);
    ImplodeTokenWriter writer(ImplodeLiterals::Binary, implode::MaxDictionaryBits);
    for (const uint8_t byte : noise) {
        writer.literal(byte);
    }
    writer.copy(implode::MaxCopyLength, implode::MaxDistance);
    // At distance 1 the copy repeats the last byte for its whole length, each byte read being the
    // one just written.
    writer.copy(implode::MaxCopyLength, 1);
    const std::vector<uint8_t> stream = writer.finish();

    std::vector<uint8_t> expected = noise;
    for (uint32_t i = 0; i < implode::MaxCopyLength; ++i) {
        // The vector grows by one each turn, so a fixed distance back from its end walks forward
        // through the source bytes.
        expected.push_back(expected[expected.size() - implode::MaxDistance]);
    }
    expected.insert(expected.end(), implode::MaxCopyLength, expected.back());

    const ExplodeRun whole = runExplode(stream);
    EXPECT_EQ(whole.result, ExplodeResult::Done);
    EXPECT_EQ(whole.output, expected);

    const size_t capacity = expected.size() - 700;
    const ExplodeRun cut = runExplode(stream, capacity);
    EXPECT_EQ(cut.result, ExplodeResult::OutputFull);
    EXPECT_EQ(cut.output, std::vector<uint8_t>(expected.begin(), expected.begin() + capacity));
}

} // namespace
} // namespace tolvane
