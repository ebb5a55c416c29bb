/*
 * Checks the ADPCM decoders against fixed streams, against sound packed by a test encoder, and as
 * part of whole sectors. decode() is the common route: it runs the mono or stereo decoder on
 * exact-size buffers and returns the bytes written, which samplesOf turns into samples where
 * values matter. ADPCM is lossy, so a round trip is judged by its noise, while fixed streams and
 * sectors are compared exactly. For sectors the expected bytes come from the decoder itself, so
 * that test relies on the others for its correctness.
 */
#include "compress/adpcm.h"
#include "compress/decompress.h"
#include "tests/support/adpcm_encoder.h"
#include "tests/support/hex_bytes.h"
#include "tests/support/sector_compressor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace tolvane {
namespace {

using Bytes = std::vector<uint8_t>;
using test::fromHex;
using Samples = std::vector<int16_t>;

// Reads little-endian pairs and drops an odd last byte, so 5 bytes give 2 samples. For example F0
// FF becomes 0xFFF0, which is -16.
Samples samplesOf(const Bytes& bytes) {
    Samples samples;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        samples.push_back(static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8));
    }
    return samples;
}

Bytes bytesOf(const Samples& samples) {
    Bytes bytes;
    for (int16_t sample : samples) {
        bytes.push_back(static_cast<uint8_t>(sample));
        // Made unsigned before the shift, so the sign plays no part in it: -16 is 0xFFF0 and gives
        // F0, then FF.
        bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(sample) >> 8));
    }
    return bytes;
}

// Decodes through the method entry points, from and into buffers of exactly the given sizes
// so that the sanitizer sees any access past either end.
Bytes decode(const Bytes& stream, uint32_t channels, uint32_t capacity) {
    const auto in = std::make_unique<uint8_t[]>(stream.size());
    std::copy(stream.begin(), stream.end(), in.get());
    const auto out = std::make_unique<uint8_t[]>(capacity);
    uint32_t length = capacity;
    (channels == 1 ? decompressAdpcmMono : decompressAdpcmStereo)(
        out.get(), &length, in.get(), static_cast<uint32_t>(stream.size()));
    EXPECT_LE(length, capacity);
    // The check above only records a failure, so the clamp keeps a too large length from reading
    // past the buffer.
    return Bytes(out.get(), out.get() + std::min(length, capacity));
}

struct VectorRow {
    const char* name;
    uint32_t channels;
    std::string streamHex;
    uint32_t capacity;
    Samples expected;
};

TEST(Adpcm, DecodesTheFormatVectors) {
    const std::string mono = "00 04 00 00 07 47 80 81 00 3F";
    const std::string stereo = "00 04 10 00 F0 FF 07 47 81 01 80";
    // Byte 1 is the shift count, then comes one 16-bit start sample per channel, then code bytes
    // that take the channels in turn. In the stereo stream 07 lifts 16 by 894 to 910 and 47 lowers
    // -16 to -910; 0x81 yields no sample and leaves the turn with channel 0. 0x83 yields none
    // either but passes the turn, so the next 07 gives -16 + 894 = 878. The shift count 0x23
    // counts as 3, hence 925 where 4 gives 894.
    const VectorRow rows[] = {
        {"one channel", 1, mono, 64, {0, 894, -693, -693, -504, 5076}},
        {"two channels; 0x81 keeps channel 0", 2, stereo, 64, {16, -16, 910, -910, 2905, -910}},
        {"only the low five bits of the shift count", 1, "00 23 00 00 07", 64, {0, 925}},
        {"capacity 1", 1, mono, 1, {}},
        {"odd capacity leaves its last byte", 1, mono, 5, {0, 894}},
        {"capacity ends between the channels", 2, stereo, 3, {16}},
        {"header and initial sample only", 1, "00 04 00 00", 64, {0}},
        {"header and initial samples only", 2, "00 04 10 00 F0 FF", 64, {16, -16}},
        {"control codes 0x83 to 0xFF change nothing", 1, "00 04 00 00 83 C0 FF 07", 64, {0, 894}},
        {"a control code 0x83 uses up channel 0's turn",
         2,
         "00 04 10 00 F0 FF 83 07",
         64,
         {16, -16, 878}},
        {"step index held at 0", 1, "00 00 00 00 82 82 82 82 82 82 01", 64, {0, 14}},
        {"step index held at 88", 1, "00 00 00 80 81 81 81 81 81 81 01", 64, {-32768, 32766}},
        {"sample held at 32767", 1, "00 00 00 7D 3F", 64, {32000, 32767}},
        {"sample held at -32768", 1, "00 00 00 83 7F", 64, {-32000, -32768}},
        {"empty input", 1, "", 64, {}},
        {"header without samples", 1, "00 04", 64, {}},
        {"initial sample cut short", 1, "00 04 10", 64, {}},
        {"second initial sample cut short", 2, "00 04 10 00 F0", 64, {16}},
    };
    for (const VectorRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(samplesOf(decode(fromHex(row.streamHex), row.channels, row.capacity)),
                  row.expected);
    }
}

// A sound-like signal: two tones and a fade, with a stretch of silence in the middle.
Samples soundSamples(size_t count, uint32_t channels) {
    Samples samples(count * channels);
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i);
        const double fade = 1.0 - t / static_cast<double>(count);
        const bool silent = i > count / 2 && i < count / 2 + 300;
        for (uint32_t ch = 0; ch < channels; ++ch) {
            const double tone =
                std::sin(t * (0.031 + 0.02 * ch)) * 12000 + std::sin(t * 0.0043) * 6000;
            // The tones reach 12000 + 6000 = 18000 at most and the fade only shrinks them, so the
            // cast to int16_t cannot overflow.
            samples[i * channels + ch] = silent ? 0 : static_cast<int16_t>(tone * fade);
        }
    }
    return samples;
}

TEST(Adpcm, EncodedSoundDecodesCloseToTheOriginal) {
    for (uint32_t channels : {1u, 2u}) {
        SCOPED_TRACE("channels " + std::to_string(channels));
        const Samples original = soundSamples(20000, channels);
        const Bytes stream = test::encodeAdpcm(bytesOf(original), channels);
        // One code byte per sample, plus a few step changes.
        EXPECT_LT(stream.size(), original.size() * 11 / 10);

        // The 64 spare bytes let a decoder that produces too much show up as a size mismatch
        // instead of being cut to the right length.
        const Samples decoded =
            samplesOf(decode(stream, channels, static_cast<uint32_t>(original.size() * 2 + 64)));
        ASSERT_EQ(decoded.size(), original.size());
        double errorEnergy = 0;
        double signalEnergy = 0;
        for (size_t i = 0; i < original.size(); ++i) {
            const double error = decoded[i] - original[i];
            errorEnergy += error * error;
            signalEnergy += static_cast<double>(original[i]) * original[i];
        }
        // 30 dB means a signal energy more than 1000 times the error energy.
        EXPECT_GT(10 * std::log10(signalEnergy / errorEnergy), 30.0) << "signal to noise, dB";
    }
}

TEST(Adpcm, ACapacityCutGivesAPrefixOfTheFullOutput) {
    const Bytes stream = test::encodeAdpcm(bytesOf(soundSamples(500, 2)), 2);
    const Bytes full = decode(stream, 2, 4096);
    // The full output is 500 * 2 * 2 = 2000 bytes, so all of these capacities cut it. Odd ones
    // round down to whole samples: 101 gives 100 bytes.
    for (uint32_t capacity : {0u, 2u, 3u, 4u, 5u, 101u, 998u, 999u, 1000u}) {
        SCOPED_TRACE("capacity " + std::to_string(capacity));
        EXPECT_EQ(decode(stream, 2, capacity),
                  Bytes(full.begin(), full.begin() + capacity / 2 * 2));
    }
}

// Sound sectors as an archive stores them: ADPCM, then Huffman and maybe implode over it. The
// chain must give what the ADPCM decoder gives from the ADPCM stream alone, whether the sector
// has its own buffer or sits at the start of the output buffer.
TEST(Adpcm, ChainedMasksDecompressLikeTheAdpcmStreamAlone) {
    const Bytes pcm = bytesOf(soundSamples(2048, 1));
    const auto capacity = static_cast<uint32_t>(pcm.size());
    // 0x01 has no ADPCM bit, so layers stays empty and the sector must give back the plain PCM.
    // 0xC1 has both: the 1-channel coder runs first and the 2-channel one packs its bytes as if
    // they were samples, which is why expected must go through the same lossy steps.
    for (const uint8_t mask : {0x01, 0x40, 0x41, 0x81, 0x49, 0xC1}) {
        SCOPED_TRACE("mask " + std::to_string(mask));
        const Bytes sector = test::compressSector(mask, pcm);
        // The ADPCM layers alone: coded in table order, decoded in the reverse order.
        Bytes expected = pcm;
        std::vector<uint32_t> layers;
        for (const auto& [bit, channels] : {std::pair{0x40, 1u}, std::pair{0x80, 2u}}) {
            if ((mask & bit) != 0) {
                expected = test::encodeAdpcm(expected, channels);
                layers.push_back(channels);
            }
        }
        for (auto channels = layers.rbegin(); channels != layers.rend(); ++channels) {
            expected = decode(expected, *channels, capacity);
        }

        Bytes out(capacity);
        uint32_t outLength = capacity;
        ASSERT_TRUE(decompressSector(out.data(), &outLength, sector.data(),
                                     static_cast<uint32_t>(sector.size())));
        out.resize(outLength);
        EXPECT_EQ(out, expected);

        Bytes shared = sector;
        shared.resize(std::max<size_t>(capacity, sector.size()));
        outLength = capacity;
        ASSERT_TRUE(decompressSector(shared.data(), &outLength, shared.data(),
                                     static_cast<uint32_t>(sector.size())));
        shared.resize(outLength);
        EXPECT_EQ(shared, expected);
    }
}

} // namespace
} // namespace tolvane
