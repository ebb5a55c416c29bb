#include "archive/archive.h"
#include "archive/file_read.h"
#include "archive/library.h"
#include "platform/lasterror.h"
#include "tests/support/archive_builder.h"
#include "tests/support/implode_encoder.h"
#include "tests/support/sector_compressor.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>

namespace tolvane::test {
namespace {

constexpr char Name[] = "war3map.w3i";

struct RoundTripCase {
    const char* what;
    // Sectors are 512 << shift bytes: 0 gives 512, 3 gives 4096, 5 gives 16 KiB and 15 gives 16
    // MiB.
    uint16_t sectorSizeShift;
    Bytes content;
    MemberOptions options;
    // Where the archive's header starts in the file.
    uint32_t headerOffset = 0;
    uint32_t dataSkip = 0; // alternate magic when not 0
};

std::vector<RoundTripCase> roundTripCases() {
    const uint32_t plain = Exists;
    const uint32_t compressed = Exists | Compressed;
    const uint32_t imploded = Exists | Imploded;
    // The cipher works on whole 4-byte words. The odd-length case has 4099 + 4096 = 8195 bytes,
    // which leaves 3 in the last sector, less than one word.
    const uint32_t encrypted = Exists | Encrypted;
    // An adjusted key also depends on the block's position and size, so these cases fail if either
    // is taken wrongly.
    const uint32_t adjusted = Exists | Encrypted | KeyAdjusted;
    // Sizes are set around sector bounds: 8192 is exactly two sectors of 4096, and 8193 adds a
    // third with a single byte. Masks combine by their bits, so 0x0A is 0x02 and 0x08 applied to
    // one sector. Random bytes do not shrink, so their sectors are stored as they are inside a
    // compressed member.
    return {
        {"empty", 3, {}, {plain}},
        {"plain, two whole sectors", 3, sampleText(8192, 1), {plain}},
        {"plain, last sector of 1 byte", 3, sampleText(8193, 2), {plain}},
        {"zlib", 3, sampleText(10000, 3), {compressed, maskEncoder(0x02)}},
        {"implode mask", 3, sampleText(9000, 4), {compressed, maskEncoder(0x08)}},
        {"implode then zlib", 3, sampleText(9000, 5), {compressed, maskEncoder(0x0A)}},
        {"compressed member of stored sectors",
         3,
         randomBytes(9000, 6),
         {compressed, maskEncoder(0x02)}},
        {"compressed member, stored and compressed sectors",
         3,
         [] {
             // The random bytes fill sector 0 exactly and stay stored. The 5000 bytes of text then
             // take sector 1 and 904 bytes of sector 2, which do compress.
             Bytes b = randomBytes(4096, 7);
             const Bytes t = sampleText(5000, 7);
             b.insert(b.end(), t.begin(), t.end());
             return b;
         }(),
         {compressed, maskEncoder(0x02)}},
        {"imploded", 3, sampleText(12000, 8), {imploded, implodeEncoder()}},
        {"compressed rules over imploded",
         3,
         sampleText(5000, 9),
         {compressed | Imploded, maskEncoder(0x02)}},
        {"encrypted plain, odd length", 3, randomBytes(4099 + 4096, 10), {encrypted}},
        {"encrypted zlib", 3, sampleText(20000, 11), {encrypted | Compressed, maskEncoder(0x02)}},
        {"key-adjusted imploded", 3, sampleText(7000, 12), {adjusted | Imploded, implodeEncoder()}},
        {"45 sectors of 512, encrypted zlib",
         0,
         sampleText(45 * 512 + 100, 13),
         {encrypted | Compressed, maskEncoder(0x02)}},
        {"45 sectors of 512, plain", 0, randomBytes(45 * 512, 14), {plain}},
        {"sectors of 16 KiB", 5, sampleText(70000, 15), {compressed, maskEncoder(0x02)}},
        {"sectors of 16 MiB, small member",
         15,
         sampleText(3000, 16),
         {compressed, maskEncoder(0x02)}},
        {"header at 1024",
         3,
         sampleText(9000, 17),
         {adjusted | Compressed, maskEncoder(0x02)},
         1024},
        {"alternate magic, plain", 3, sampleText(5000, 18), {plain}, 512, 16},
        {"alternate magic, encrypted zlib",
         3,
         sampleText(9000, 19),
         {encrypted | Compressed, maskEncoder(0x02)},
         0,
         16},
    };
}

class FileRead : public ArchiveTest {
  protected:
    // Writes an archive holding c's member, opens it and the member.
    ArchiveFile* openCase(const RoundTripCase& c) { return openMember(buildCase(c)); }
    static Bytes buildCase(const RoundTripCase& c) {
        ArchiveBuilder builder(c.sectorSizeShift);
        builder.headerOffset(c.headerOffset).add(Name, c.content, c.options);
        if (c.dataSkip != 0) {
            builder.alternateMagic(c.dataSkip);
        }
        return builder.bytes();
    }
    // Uses EXPECT because gtest's ASSERT macros return without a value and so need a void
    // function. After a failure file can be null, which the callers test before using it.
    ArchiveFile* openMember(const Bytes& bytes) {
        const auto path = write(bytes);
        Archive* archive = nullptr;
        ArchiveFile* file = nullptr;
        EXPECT_TRUE(openArchive(path.c_str(), 0, 0, &archive));
        EXPECT_TRUE(openFile(Name, &file));
        return file;
    }
};

TEST_F(FileRead, WholeReadsDeliverTheContentAndThenNothing) {
    for (const RoundTripCase& c : roundTripCases()) {
        ArchiveFile* file = openCase(c);
        ASSERT_NE(file, nullptr) << c.what;
        // Set to something other than 0, so that the check below shows the call wrote it.
        uint32_t high = 7;
        ASSERT_EQ(getFileSize(file, &high), c.content.size()) << c.what;
        EXPECT_EQ(high, 0u);
        // The 16 extra bytes hold a marker value, so a write past the end of the content shows.
        Bytes buffer(c.content.size() + 16, 0xEE);
        uint32_t bytesRead = 0;
        // Asks for far more than the buffer holds: the read has to cut the request to what is left
        // of the member.
        EXPECT_TRUE(readFile(file, buffer.data(), 0xFFFFFFFF, &bytesRead, nullptr)) << c.what;
        EXPECT_EQ(bytesRead, c.content.size()) << c.what;
        EXPECT_TRUE(std::equal(c.content.begin(), c.content.end(), buffer.begin())) << c.what;
        EXPECT_EQ(buffer[c.content.size()], 0xEE) << c.what << ": wrote past the content";
        // A read at the end succeeds with 0 bytes; it is not an error. For the empty member the
        // first read is already such a read.
        EXPECT_TRUE(readFile(file, buffer.data(), 0xFFFFFFFF, &bytesRead, nullptr)) << c.what;
        EXPECT_EQ(bytesRead, 0u) << c.what;
        shutdownArchiveLibrary();
    }
}

TEST_F(FileRead, PiecewiseReadsContinueWhereTheLastOneStopped) {
    for (const RoundTripCase& c : roundTripCases()) {
        const Bytes archive = buildCase(c);
        for (uint32_t piece : {10u, 777u, 4096u, 70000u}) {
            ArchiveFile* file = openMember(archive);
            ASSERT_NE(file, nullptr) << c.what;
            Bytes got;
            Bytes buffer(piece);
            uint32_t bytesRead = 0;
            do {
                ASSERT_TRUE(readFile(file, buffer.data(), piece, &bytesRead, nullptr)) << c.what;
                ASSERT_LE(bytesRead, piece);
                got.insert(got.end(), buffer.begin(), buffer.begin() + bytesRead);
                EXPECT_EQ(file->position, got.size());
            } while (bytesRead != 0);
            EXPECT_EQ(got, c.content) << c.what << ", pieces of " << piece;
            shutdownArchiveLibrary();
        }
    }
}

TEST_F(FileRead, OverlappedRecordStartsTheReadAtItsOffset) {
    const Bytes content = sampleText(45 * 512, 21);
    ArchiveFile* file =
        openCase({"", 0, content, {Exists | Encrypted | Compressed, maskEncoder(0x02)}});
    ASSERT_NE(file, nullptr);
    Bytes buffer(100);
    uint32_t bytesRead = 0;
    Overlapped overlapped;
    overlapped.offset = 20 * 512 + 3; // starts a window at sector 20, decrypted with key + 20
    ASSERT_TRUE(readFile(file, buffer.data(), 100, &bytesRead, &overlapped));
    EXPECT_EQ(overlapped.internalHigh, 100u);
    EXPECT_EQ(buffer, Bytes(content.begin() + 20 * 512 + 3, content.begin() + 20 * 512 + 103));
    EXPECT_EQ(file->position, 20u * 512 + 103);

    // Offset 0 counts as no offset: the read goes on from 20 * 512 + 103 instead of returning to
    // the start.
    Overlapped zero;
    ASSERT_TRUE(readFile(file, buffer.data(), 10, &bytesRead, &zero)); // does not move
    EXPECT_EQ(zero.internalHigh, 10u);
    EXPECT_EQ(file->position, 20u * 512 + 113);

    Overlapped beyond;
    // One past the end is out of range, so the offset is ignored and the read still delivers the
    // 10 bytes at the current position.
    beyond.offset = static_cast<uint32_t>(content.size()) + 1; // refused: position stays
    ASSERT_TRUE(readFile(file, buffer.data(), 10, &bytesRead, &beyond));
    EXPECT_EQ(file->position, 20u * 512 + 123);
    Overlapped negative;
    // As a signed 32-bit number this is negative, and it is ignored in the same way.
    negative.offset = 0x80000000;
    ASSERT_TRUE(readFile(file, buffer.data(), 10, &bytesRead, &negative));
    EXPECT_EQ(file->position, 20u * 512 + 133);
    Overlapped toEnd;
    // An offset equal to the size is accepted, unlike one byte more, and leaves nothing to read.
    toEnd.offset = static_cast<uint32_t>(content.size());
    ASSERT_TRUE(readFile(file, buffer.data(), 10, &bytesRead, &toEnd));
    EXPECT_EQ(bytesRead, 0u);
}

TEST_F(FileRead, TheOffsetTableIsLoadedOnceAndKept) {
    ArchiveFile* file =
        openCase({"", 3, sampleText(9000, 22), {Exists | Compressed, maskEncoder(0x02)}});
    ASSERT_NE(file, nullptr);
    // Opening does not load the table; the first read does.
    EXPECT_TRUE(file->sectorOffsets.empty());
    Bytes buffer(9000);
    uint32_t bytesRead = 0;
    ASSERT_TRUE(readFile(file, buffer.data(), 10, &bytesRead, nullptr));
    const uint32_t* table = file->sectorOffsets.data();
    ASSERT_NE(table, nullptr);
    // 9000 bytes take three sectors of 4096, and the table has one more entry to mark where the
    // last one ends.
    EXPECT_EQ(file->sectorOffsets.size(), 4u);
    ASSERT_TRUE(readFile(file, buffer.data(), 0xFFFFFFFF, &bytesRead, nullptr));
    EXPECT_EQ(file->sectorOffsets.data(), table);
}

TEST_F(FileRead, ASectorReadInPiecesIsReadFromTheFileAndDecodedOnce) {
    constexpr uint32_t SectorSize = 16384;
    const Bytes content = sampleText(2 * SectorSize, 26);
    const Bytes archive =
        buildCase({"", 5, content, {Exists | Encrypted | Compressed, maskEncoder(0x02)}});
    const auto path = write(archive);
    Archive* opened = nullptr;
    ArchiveFile* file = nullptr;
    ASSERT_TRUE(openArchive(path.c_str(), 0, 0, &opened));
    ASSERT_TRUE(openFile(Name, &file));
    Bytes got(10);
    uint32_t bytesRead = 0;
    ASSERT_TRUE(readFile(file, got.data(), 10, &bytesRead, nullptr));
    // The file's copy of sector 0 goes bad: the rest of it must come from what was decoded.
    const uint32_t sector0 = HeaderLength + file->sectorOffsets[0];
    const Bytes garbage(file->sectorOffsets[1] - file->sectorOffsets[0], 0xFF);
    std::fstream(path, std::ios::in | std::ios::out | std::ios::binary)
        .seekp(sector0)
        .write(reinterpret_cast<const char*>(garbage.data()),
               static_cast<std::streamsize>(garbage.size()));
    Bytes piece(4000);
    while (got.size() < content.size()) {
        ASSERT_TRUE(readFile(file, piece.data(), 4000, &bytesRead, nullptr)) << got.size();
        got.insert(got.end(), piece.begin(), piece.begin() + bytesRead);
    }
    EXPECT_EQ(got, content);
}

TEST_F(FileRead, ReportsMissingArgumentsAndHandlesThatAreNotOpen) {
    ArchiveFile* file = openCase({"", 3, sampleText(5000, 23), {Exists}});
    ASSERT_NE(file, nullptr);
    uint8_t byte = 0;
    // A value no call here would deliver, so that a refused read can be seen to leave it alone.
    uint32_t bytesRead = 77;
    EXPECT_FALSE(readFile(nullptr, &byte, 1, &bytesRead, nullptr));
    EXPECT_EQ(getLastError(), ErrorInvalidParameter);
    setLastError(0);
    EXPECT_FALSE(readFile(file, nullptr, 1, &bytesRead, nullptr));
    EXPECT_EQ(getLastError(), ErrorInvalidParameter);
    EXPECT_EQ(bytesRead, 77u);
    // Asking for 0 bytes is valid and sets the count, in contrast to the null buffer above.
    EXPECT_TRUE(readFile(file, &byte, 0, &bytesRead, nullptr));
    EXPECT_EQ(bytesRead, 0u);
    setLastError(0);
    EXPECT_EQ(getFileSize(nullptr, nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(getLastError(), ErrorInvalidParameter);
    EXPECT_EQ(getFileSize(file, nullptr), 5000u);

    EXPECT_FALSE(closeFile(nullptr));
    EXPECT_EQ(getLastError(), ErrorInvalidParameter);
    // A handle the library never opened. It is refused and the open list keeps its one file.
    ArchiveFile foreign;
    EXPECT_FALSE(closeFile(&foreign));
    EXPECT_EQ(libraryState().openFiles.size(), 1u);
    EXPECT_TRUE(closeFile(file));
    // After the first close the pointer is no longer listed, so it is refused like a foreign one.
    EXPECT_FALSE(closeFile(file));
    EXPECT_TRUE(libraryState().openFiles.empty());
}

// A member of three 4096-byte sectors whose sector 1 is made bad by encode; a read delivers
// sector 0 and stops there.
struct BadSectorCase {
    const char* what;
    uint32_t flags;
    // Encodes one sector at a time from its plain content, so a case can pick the sector it
    // spoils.
    SectorEncoder encode;
};

Bytes flipped(Bytes bytes, size_t at) {
    // A position past the end is moved to the last byte, so a short stream is damaged too. bytes
    // must not be empty, as size() - 1 would wrap around. XOR with a value other than 0 changes
    // the byte whatever it was.
    bytes[std::min(at, bytes.size() - 1)] ^= 0x55;
    return bytes;
}

TEST_F(FileRead, ASectorThatCannotBeDecompressedFailsTheRead) {
    const Bytes content = sampleText(3 * 4096, 24);
    const Bytes sector1(content.begin() + 4096, content.begin() + 8192);
    // Finds the sector by its content, so sector 1 must differ from sectors 0 and 2. Everything is
    // captured by value because the returned encoder outlives this call.
    auto onSector1 = [sector1](SectorEncoder bad, SectorEncoder good) -> SectorEncoder {
        return [=](const Bytes& s) { return s == sector1 ? bad(s) : good(s); };
    };
    const SectorEncoder zlib = maskEncoder(0x02);
    // A zlib sector whose mask byte is replaced by mask.
    auto maskedAs = [](uint8_t mask) -> SectorEncoder {
        return [mask](const Bytes& s) {
            Bytes b = compressSector(0x02, s);
            // The first byte of a compressed sector names its methods. The stream behind it is
            // still good zlib, so the mask alone causes the refusal. 0x22 keeps the zlib bit 0x02
            // beside 0x20: one known method does not make the mask acceptable.
            b[0] = mask;
            return b;
        };
    };
    const SectorEncoder implode = implodeEncoder();
    // The streams one byte short decompress without an error but give 4095 bytes where the sector
    // has 4096, so only a check of the length can refuse them. The empty sector has not even a
    // mask byte.
    const BadSectorCase Cases[] = {
        {"corrupt zlib stream", Compressed,
         onSector1([](const Bytes& s) { return flipped(compressSector(0x02, s), 40); }, zlib)},
        {"zlib stream one byte short of the content", Compressed,
         onSector1(
             [](const Bytes& s) { return compressSector(0x02, Bytes(s.begin(), s.end() - 1)); },
             zlib)},
        {"implode stream one byte short of the content", Imploded,
         onSector1(
             [](const Bytes& s) {
                 return implodeStream(Bytes(s.begin(), s.end() - 1), ImplodeLiterals::Binary, 6);
             },
             implode)},
        {"corrupt implode stream", Imploded,
         onSector1([](const Bytes& s) { return Bytes(s.size() / 2, 0xFF); }, implode)},
        {"mask 0x10", Compressed, onSector1(maskedAs(0x10), zlib)},
        {"mask 0x04", Compressed, onSector1(maskedAs(0x04), zlib)},
        {"mask 0x22", Compressed, onSector1(maskedAs(0x22), zlib)},
        {"empty sector", Compressed, onSector1([](const Bytes&) { return Bytes{}; }, zlib)},
    };
    for (const BadSectorCase& c : Cases) {
        ArchiveFile* file = openCase({"", 3, content, {Exists | Encrypted | c.flags, c.encode}});
        ASSERT_NE(file, nullptr) << c.what;
        // Zeroed, so that anything written after sector 0 can be seen below.
        Bytes buffer(content.size(), 0);
        uint32_t bytesRead = 0;
        setLastError(0);
        EXPECT_FALSE(readFile(file, buffer.data(), 0xFFFFFFFF, &bytesRead, nullptr)) << c.what;
        EXPECT_EQ(getLastError(), ErrorFileInvalid) << c.what;
        // The whole sector before the bad one counts as delivered, and the position moves with it
        // although the call fails.
        EXPECT_EQ(bytesRead, 4096u) << c.what;
        EXPECT_EQ(file->position, 4096u) << c.what;
        EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 4096, content.begin())) << c.what;
        EXPECT_TRUE(
            std::all_of(buffer.begin() + 4096, buffer.end(), [](uint8_t b) { return b == 0; }))
            << c.what << ": nothing but content reaches the buffer";
        shutdownArchiveLibrary();
    }
}

// Content whose implode stream is exactly one byte shorter than itself.
Bytes contentImplodingToOneByteLess() {
    // Random bytes grow when imploded and text shrinks, so adding text one byte at a time to 300
    // random bytes moves the stream's length past its content's. Some seed hits a difference of
    // exactly 1. The seeds are tried in order, so each run gives the same content. An empty result
    // means that none fitted, and the caller asserts against it.
    for (uint32_t seed = 1; seed < 2000; ++seed) {
        Bytes content = randomBytes(300, seed);
        const Bytes text = sampleText(400, seed);
        for (size_t textLength = 0; textLength < text.size(); ++textLength) {
            Bytes candidate = content;
            candidate.insert(candidate.end(), text.begin(), text.begin() + textLength);
            if (implodeStream(candidate, ImplodeLiterals::Binary, 6).size() + 1 ==
                candidate.size()) {
                return candidate;
            }
        }
    }
    return {};
}

TEST_F(FileRead, AnImplodedSectorOneByteShorterThanItsContentIsExploded) {
    const Bytes content = contentImplodingToOneByteLess();
    ASSERT_FALSE(content.empty());
    // A sector is stored as it is when its length equals its content's. One byte less is the
    // smallest difference from that, so a loose comparison would hand out the imploded bytes.
    for (uint32_t flags : {Exists | Imploded, Exists | Imploded | Encrypted}) {
        ArchiveFile* file = openCase({"", 3, content, {flags, implodeEncoder()}});
        ASSERT_NE(file, nullptr);
        uint32_t bytesRead = 0;
        Bytes buffer(content.size());
        ASSERT_TRUE(readFile(file, buffer.data(), 0xFFFFFFFF, &bytesRead, nullptr));
        // The content has at most 699 bytes and so fits one sector, whose stored length is the
        // distance between the first two offsets.
        EXPECT_EQ(file->sectorOffsets[1] - file->sectorOffsets[0], content.size() - 1);
        EXPECT_EQ(buffer, content);
        MemberDescription description;
        ASSERT_TRUE(describeMember(*file, &description));
        // An imploded member has no mask byte of its own; its description gives the implode mask
        // all the same.
        EXPECT_EQ(description.firstSectorMask, 0x08);
        shutdownArchiveLibrary();
    }
}

struct MalformedCase {
    const char* what;
    uint32_t flags;
    // Given to the builder along with the member, while editImage changes the finished image. A
    // case sets one of the two and leaves the other empty.
    std::function<void(std::vector<uint32_t>&)> editOffsets;
    std::function<void(ArchiveImage&)> editImage;
};

TEST_F(FileRead, RefusesMembersWhoseLayoutDoesNotHold) {
    // Three sectors have four offsets, the last being where the data ends. 4097 is one more than a
    // sector can hold. 4000 would fit a sector, so there only the end of the file rules the member
    // out.
    const MalformedCase Cases[] = {
        {"offsets going backwards",
         Compressed,
         [](auto& offsets) { std::swap(offsets[1], offsets[2]); },
         {}},
        {"stored length past the sector size",
         Compressed,
         [](auto& offsets) { offsets[3] = offsets[2] + 4097; },
         {}},
        {"sectors past the end of the file",
         Compressed,
         [](auto& offsets) { offsets[3] = offsets[2] + 4000; },
         {}},
        {"data start past the end of the file",
         Compressed,
         {},
         [](ArchiveImage& i) { i.blockTable[0].filePos = 0x7FFFFFF0; }},
        {"plain data past the end of the file",
         0,
         {},
         [](ArchiveImage& i) { i.blockTable[0].filePos += 20000; }},
        {"forged file size", 0, {}, [](ArchiveImage& i) { i.blockTable[0].fileSize = 0xFFFFFFFF; }},
        {"dataSkip past the end of the file",
         0,
         {},
         [](ArchiveImage& i) { i.header.magic = AlternateMagic; }},
    };
    const Bytes content = sampleText(3 * 4096, 25);
    for (const MalformedCase& c : Cases) {
        ArchiveImage image =
            ArchiveBuilder()
                .add(Name, content, {Exists | c.flags, maskEncoder(0x02), 0, c.editOffsets})
                .image();
        // Calling an empty std::function throws, so cases that edit only the offsets must skip
        // this.
        if (c.editImage) {
            c.editImage(image);
        }
        ArchiveFile* file = openMember(image.bytes());
        // These members still open: the layout is checked when they are read.
        ASSERT_NE(file, nullptr) << c.what;
        Bytes buffer(content.size());
        uint32_t bytesRead = 99;
        EXPECT_FALSE(readFile(file, buffer.data(), static_cast<uint32_t>(buffer.size()), &bytesRead,
                              nullptr))
            << c.what;
        // Sectors ahead of the fault may have been delivered, so the count need not be 0; it only
        // has to stay below the 12288 bytes of the content.
        EXPECT_LT(bytesRead, content.size()) << c.what;
        shutdownArchiveLibrary();
    }
}

// A file cut short, or tables that place something past its end, fail with the usual codes,
// and lastCutFailure tells those failures apart from the others.
struct CutCase {
    const char* what;
    std::function<void(ArchiveImage&)> editImage;
    std::function<size_t(const ArchiveImage&)> length; // of the file; none: the whole image
    const char* name;
    uint32_t error; // of the open or the read; 0 when the member reads whole
    CutFailure cut;
};

TEST_F(FileRead, AFileCutShortIsToldApartFromOtherFailures) {
    const Bytes text = sampleText(3 * 4096, 27);
    const auto tablesStart = [](const ArchiveImage& i) { return size_t{i.header.hashTablePos}; };
    const auto blockTableStart = [](const ArchiveImage& i) {
        return size_t{i.header.blockTablePos};
    };
    const CutCase Cases[] = {
        {"whole file", {}, {}, "plain.txt", 0, CutFailure::None},
        {"whole file, a name it does not hold",
         {},
         {},
         "absent.txt",
         ErrorFileNotFound,
         CutFailure::None},
        {"cut before the hash table",
         {},
         tablesStart,
         "plain.txt",
         ErrorFileNotFound,
         CutFailure::HashTable},
        {"cut before the block table",
         {},
         blockTableStart,
         "plain.txt",
         ErrorFileInvalid,
         CutFailure::Member},
        {"plain data past the end",
         [](ArchiveImage& i) { i.blockTable[0].filePos += 20000; },
         {},
         "plain.txt",
         ErrorFileInvalid,
         CutFailure::Member},
        {"sectors past the end", {}, {}, "cut.txt", ErrorFileInvalid, CutFailure::Member},
        {"a sector that does not inflate, within the file",
         [](ArchiveImage& i) { i.body[i.blockTable[1].filePos + 16 + 8] ^= 0x55; },
         {},
         "zlib.txt",
         ErrorFileInvalid,
         CutFailure::None},
        // Protected maps: a block table longer than the file, its unused entries past the end.
        {"unused block entries past the end",
         [](ArchiveImage& i) { i.header.blockTableCount += 8; },
         {},
         "zlib.txt",
         0,
         CutFailure::None},
    };
    for (const CutCase& c : Cases) {
        // cut.txt's last sector runs 4000 bytes on, past the tables behind it.
        ArchiveImage image =
            ArchiveBuilder()
                .add("plain.txt", text)
                .add("zlib.txt", text, {Exists | Compressed, maskEncoder(0x02)})
                .add("cut.txt", text,
                     {Exists | Compressed, maskEncoder(0x02), 0,
                      [](std::vector<uint32_t>& offsets) { offsets[3] = offsets[2] + 4000; }})
                .image();
        if (c.editImage) {
            c.editImage(image);
        }
        Bytes bytes = image.bytes();
        if (c.length) {
            bytes.resize(c.length(image));
        }
        const auto path = write(bytes);
        Archive* archive = nullptr;
        ASSERT_TRUE(openArchive(path.c_str(), 0, 0, &archive)) << c.what;
        setLastError(0);
        ArchiveFile* file = nullptr;
        Bytes buffer(text.size());
        uint32_t bytesRead = 0;
        const bool read = openFile(c.name, &file) &&
                          readFile(file, buffer.data(), 0xFFFFFFFF, &bytesRead, nullptr);
        EXPECT_EQ(read ? 0 : getLastError(), c.error) << c.what;
        EXPECT_EQ(lastCutFailure(), c.cut) << c.what;
        if (read) {
            EXPECT_EQ(buffer, text) << c.what;
        }
        shutdownArchiveLibrary();
    }
}

} // namespace
} // namespace tolvane::test
