/*
 * Stores members whose sectors are Huffman or ADPCM coded, then compares what the archive reader
 * returns with an independently obtained result. ADPCM loses detail, so sound members are compared
 * with the output of the decoders called directly on each sector; Huffman loses nothing, so those
 * members must equal their original content. Both tests depend on content that shrinks when coded,
 * because a sector that does not is stored as is and would leave the decoders unused.
 */
#include "archive/archive.h"
#include "compress/adpcm.h"
#include "compress/huffman.h"
#include "tests/support/archive_builder.h"
#include "tests/support/huffman_encoder.h"
#include "tests/support/sector_compressor.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <utility>

namespace tolvane::test {
namespace {

constexpr uint16_t SectorSizeShift = 3; // sectors of 4096 bytes
constexpr size_t SectorSize = 512u << SectorSizeShift;
// Coding bits that combine into a mask. A coded sector begins with its mask byte, which is why
// decoding starts one byte in and the Huffman encoder below inserts one.
constexpr uint8_t Huffman = 0x01;
constexpr uint8_t AdpcmMono = 0x40;
constexpr uint8_t AdpcmStereo = 0x80;

// 16-bit samples of a sound-like signal (a tone over a slower one), interleaved by channel.
Bytes soundContent(size_t frames, uint32_t channels) {
    Bytes bytes;
    for (size_t i = 0; i < frames; ++i) {
        for (uint32_t ch = 0; ch < channels; ++ch) {
            // The peaks add up to at most 16000, within the range of int16_t. Each channel has its
            // own pitch, 0.05 against 0.06, so swapped channels would show. Samples are stored low
            // byte first.
            const double t = static_cast<double>(i);
            const auto sample = static_cast<int16_t>(std::sin(t * (0.05 + 0.01 * ch)) * 9000 +
                                                     std::sin(t * 0.003) * 7000);
            bytes.push_back(static_cast<uint8_t>(sample));
            bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(sample) >> 8));
        }
    }
    return bytes;
}

// What the decoders give for content stored as the archive builder stores it: each sector
// coded through mask on its own, or kept as is when that would not be shorter; then each
// coded sector undone by calling the Huffman and ADPCM decoders directly.
Bytes decodedSectorBySector(const Bytes& content, uint8_t mask) {
    Bytes decoded;
    for (size_t offset = 0; offset < content.size(); offset += SectorSize) {
        const Bytes sector(content.begin() + offset,
                           content.begin() + std::min(content.size(), offset + SectorSize));
        Bytes stored = compressSector(mask, sector);
        if (stored.size() >= sector.size()) {
            decoded.insert(decoded.end(), sector.begin(), sector.end());
            continue;
        }
        Bytes huffmanOut(sector.size());
        // The length goes in as the room available and comes back as the bytes written. The
        // codings are undone in reverse order, Huffman first, and its output is the ADPCM
        // decoder's input.
        auto length = static_cast<uint32_t>(huffmanOut.size());
        decompressHuffman(huffmanOut.data(), &length, stored.data() + 1,
                          static_cast<uint32_t>(stored.size() - 1));
        huffmanOut.resize(length);
        Bytes samples(sector.size());
        // Set to the full room again, because the Huffman call left the shorter coded length in
        // it.
        length = static_cast<uint32_t>(samples.size());
        (mask & AdpcmStereo ? decompressAdpcmStereo : decompressAdpcmMono)(
            samples.data(), &length, huffmanOut.data(), static_cast<uint32_t>(huffmanOut.size()));
        decoded.insert(decoded.end(), samples.begin(), samples.begin() + length);
    }
    return decoded;
}

using AudioSectors = ArchiveTest;

TEST_F(AudioSectors, SoundMembersReadBackAsTheDecodersGiveThemSectorBySector) {
    struct Member {
        std::string name;
        Bytes content;
        uint8_t mask;
        uint32_t flags;
    };
    // Neither size is a whole number of sectors. Mono: 10540 frames of 2 bytes are 21080 bytes,
    // five sectors and 600 bytes. Stereo: 3149 frames of 4 bytes are 12596 bytes, three sectors
    // and 308 bytes.
    const Member members[] = {
        {"sound\\mono.wav", soundContent(5 * SectorSize / 2 + 300, 1), AdpcmMono | Huffman,
         Exists | Compressed},
        {"sound\\stereo.wav", soundContent(3 * SectorSize / 4 + 77, 2), AdpcmStereo | Huffman,
         Exists | Compressed | Encrypted},
    };
    ArchiveBuilder builder(SectorSizeShift);
    for (const Member& member : members) {
        builder.add(member.name, member.content, {member.flags, maskEncoder(member.mask)});
    }
    const auto path = write(builder.bytes());

    for (const Member& member : members) {
        SCOPED_TRACE(member.name);
        const Bytes expected = decodedSectorBySector(member.content, member.mask);
        ASSERT_EQ(expected.size(), member.content.size());
        EXPECT_NE(expected, member.content) << "the coding is lossy: sectors were not coded";
        EXPECT_EQ(readWholeMember(path, member.name), expected);

        // Reads of 1000 bytes start and end inside sectors.
        Archive* archive = nullptr;
        ArchiveFile* file = nullptr;
        ASSERT_TRUE(openArchive(path.c_str(), 0, 0, &archive));
        ASSERT_TRUE(openFile(member.name.c_str(), &file));
        Bytes pieces;
        Bytes piece(1000);
        uint32_t bytesRead = 0;
        // Bytes are taken only from a read that returns true, so the short last one must succeed
        // too: the mono member's 21080 bytes come as 21 pieces of 1000 and one of 80. The loop
        // ends at a failed read or at zero bytes.
        while (readFile(file, piece.data(), 1000, &bytesRead, nullptr) && bytesRead > 0) {
            pieces.insert(pieces.end(), piece.begin(), piece.begin() + bytesRead);
        }
        EXPECT_EQ(pieces, expected);
        closeFile(file);
        closeArchive(archive);
    }
}

// Content that the selector's initial tree codes in fewer bytes: mostly its eight heaviest
// byte values, and now and then a byte value it has no leaf for.
Bytes contentForSelector(uint8_t selector, size_t size) {
    auto tree = std::make_unique<huffman::HuffmanTree>();
    huffman::buildTree(*tree, selector);
    std::vector<std::pair<uint32_t, uint8_t>> weighted; // (weight, byte value)
    std::vector<uint8_t> absent;
    for (uint32_t value = 0; value < huffman::ByteSymbols; ++value) {
        const uint16_t leaf = tree->leaves[value];
        if (leaf == huffman::NoNode) {
            absent.push_back(static_cast<uint8_t>(value));
        } else {
            weighted.emplace_back(tree->nodes[leaf].weight, static_cast<uint8_t>(value));
        }
    }
    // Sorting through reverse iterators puts the heaviest values first, where the picks below look
    // for them.
    std::sort(weighted.rbegin(), weighted.rend());
    // Seeding with the selector makes the content repeatable: the test calls this function again
    // after reading and relies on getting the same bytes.
    std::mt19937 generator(selector);
    Bytes content(size);
    for (size_t i = 0; i < size; ++i) {
        // Positions 299, 599 and so on take a value without a leaf, which forces the coder to deal
        // with a symbol new to the tree. The empty check prevents a modulo by zero, and the min
        // covers trees with fewer than eight leaves.
        content[i] = i % 300 == 299 && !absent.empty()
                         ? absent[generator() % absent.size()]
                         : weighted[std::min<size_t>(generator() % 8, weighted.size() - 1)].second;
    }
    return content;
}

TEST_F(AudioSectors, HuffmanMembersRoundTripUnderEverySelector) {
    const size_t size = 3 * SectorSize + 1234;
    ArchiveBuilder builder(SectorSizeShift);
    for (uint8_t selector = 0; selector < huffman::SelectorCount; ++selector) {
        const Bytes content = contentForSelector(selector, size);
        // Every sector must be stored coded, not kept as is.
        for (size_t offset = 0; offset < size; offset += SectorSize) {
            const std::span sector =
                std::span(content).subspan(offset, std::min(SectorSize, size - offset));
            // The added 1 is the mask byte, which counts toward the stored size; the last sector
            // has only 1234 bytes in which to save it.
            ASSERT_LT(encodeHuffman(sector, selector).size() + 1, sector.size())
                << "selector " << int{selector} << ", offset " << offset;
        }
        // The selector is captured by value, since the loop variable changes and ends while the
        // builder still holds the encoder.
        const SectorEncoder encode = [selector](const Bytes& sector) {
            Bytes stored = encodeHuffman(sector, selector);
            stored.insert(stored.begin(), Huffman);
            return stored;
        };
        builder.add("data" + std::to_string(selector), content, {Exists | Compressed, encode});
    }
    const auto path = write(builder.bytes());
    for (uint8_t selector = 0; selector < huffman::SelectorCount; ++selector) {
        EXPECT_EQ(readWholeMember(path, "data" + std::to_string(selector)),
                  contentForSelector(selector, size))
            << "selector " << int{selector};
    }
}

} // namespace
} // namespace tolvane::test
