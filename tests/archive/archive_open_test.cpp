/*
 * Opens generated archive files and checks which are accepted, how a refusal is reported and what
 * the library's list of open archives then holds. Bytes are written through the fixture and the
 * resulting path goes to openArchive; an ArchiveImage lets a test alter header fields or tables
 * before they become bytes. Failures take two routes: bad arguments and absent files set the last
 * error, while content without a usable header leaves it at zero and is explained by
 * lastOpenRefusal. The open lists and the base directory are library-wide state, so the test that
 * moves the base directory puts it back.
 */
#include "archive/archive.h"
#include "archive/library.h"
#include "archive/records.h"
#include "platform/lasterror.h"
#include "platform/process_paths.h"
#include "tests/support/archive_builder.h"
#include "tests/support/sector_compressor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace tolvane::test {
namespace {

using ArchiveOpen = ArchiveTest;

// A nonzero headerOffset places the header that many bytes into the file. The offset is not
// checked here, so a test can also ask for one that the header search does not visit, such as 100.
Bytes smallArchive(uint32_t headerOffset = 0) {
    return ArchiveBuilder()
        .headerOffset(headerOffset)
        .add("war3map.w3i", sampleText(100, 1))
        .bytes();
}

TEST_F(ArchiveOpen, FindsTheHeaderAtAStepOf512) {
    for (uint32_t offset : {0u, 512u, 1024u}) {
        const auto path = write(smallArchive(offset));
        Archive* archive = nullptr;
        ASSERT_TRUE(openArchive(path.c_str(), 0, 0, &archive)) << offset;
        EXPECT_EQ(archive->headerOffset, offset);
        EXPECT_EQ(readWholeMember(path, "war3map.w3i"), sampleText(100, 1)) << offset;
        EXPECT_TRUE(closeArchive(archive));
    }
}

TEST_F(ArchiveOpen, RefusesWithoutAnErrorCodeWhatHoldsNoUsableHeader) {
    Bytes misplaced = smallArchive(100);
    // 512 zero bytes and six more make 518: the magic sits exactly on a search step, but too few
    // bytes follow it for a whole header.
    Bytes truncatedAtStep = Bytes(512, 0);
    truncatedAtStep.insert(truncatedAtStep.end(), {'M', 'P', 'Q', 0x1A, 0, 0});
    ArchiveImage zeroSlots = ArchiveBuilder().image();
    zeroSlots.header.hashTableCount = 0;
    ArchiveImage hugeSectors = ArchiveBuilder().image();
    // The refusal below gives the limit as 22: 512 << 22 is 2147483648, which fits in 32 bits,
    // while 512 << 23 is 4294967296, which does not.
    hugeSectors.header.sectorSizeShift = MaxSectorSizeShift + 1;
    ArchiveImage hashTableOverflow = ArchiveBuilder().image();
    // At 16 bytes an entry this makes 4294967296 bytes, which would wrap to 0 in 32-bit arithmetic
    // and look like a table that fits. The expected message holds the full product, so the size
    // has to be computed in a wider type.
    hashTableOverflow.header.hashTableCount = 0x10000000;
    ArchiveImage blockTableLargerThanFile = ArchiveBuilder().image();
    // This product, 268435456 bytes, does fit in 32 bits, so only a comparison with the file's
    // size can refuse it.
    blockTableLargerThanFile.header.blockTableCount = 0x01000000;
    struct RefusalCase {
        const char* what;
        Bytes bytes;
        std::string reason; // what lastOpenRefusal names
    };
    const std::string noHeader = "aucun en-tête d'archive à un multiple de 512 octets";
    const RefusalCase Cases[] = {
        {"empty file", {}, noHeader + " de ses 0 octets"},
        {"shorter than a header", {'M', 'P', 'Q', 0x1A, 0, 0, 0}, noHeader},
        {"header not at a multiple of 512", misplaced, noHeader},
        {"magic in the last 31 bytes", truncatedAtStep, noHeader + " de ses 518 octets"},
        {"no hash-table slot", zeroSlots.bytes(), "la table de hachage n'a aucune place"},
        {"sector size past 32 bits", hugeSectors.bytes(),
         "le décalage de taille de secteur 23 est hors limites (0 à 22)"},
        {"hash table byte size past 32 bits", hashTableOverflow.bytes(),
         "la table de hachage de 268435456 entrées (4294967296 octets) est plus grande que le "
         "fichier"},
        {"block table larger than the file", blockTableLargerThanFile.bytes(),
         "la table des blocs de 16777216 entrées (268435456 octets) est plus grande que le "
         "fichier"},
    };
    for (const RefusalCase& c : Cases) {
        const auto path = write(c.bytes);
        // Zeroed first, so that a zero after the call shows that the refusal itself set no code.
        setLastError(0);
        Archive* archive = nullptr;
        EXPECT_FALSE(openArchive(path.c_str(), 0, 0, &archive)) << c.what;
        EXPECT_EQ(getLastError(), 0u) << c.what;
        EXPECT_TRUE(libraryState().openArchives.empty()) << c.what;
        EXPECT_THAT(lastOpenRefusal(), ::testing::HasSubstr(c.reason)) << c.what;
    }
    // The last refused case left its reason behind; a successful open has to clear it.
    Archive* archive = nullptr;
    ASSERT_TRUE(openArchive(write(smallArchive()).c_str(), 0, 0, &archive));
    EXPECT_EQ(lastOpenRefusal(), "");
}

TEST_F(ArchiveOpen, ReportsMissingArgumentsAndMissingFiles) {
    Archive* archive = nullptr;
    EXPECT_FALSE(openArchive(nullptr, 0, 0, &archive));
    EXPECT_EQ(getLastError(), ErrorInvalidParameter);
    const auto path = write(smallArchive());
    // The call above left the same code that is expected next, so without this reset the check
    // could pass on the old value.
    setLastError(0);
    EXPECT_FALSE(openArchive(path.c_str(), 0, 0, nullptr));
    EXPECT_EQ(getLastError(), ErrorInvalidParameter);
    EXPECT_FALSE(openArchive((folder_.path() / "absent.w3x").c_str(), 0, 0, &archive));
    EXPECT_EQ(getLastError(), ErrorFileNotFound);
    EXPECT_FALSE(openArchive(folder_.path().c_str(), 0, 0, &archive)); // a directory
    EXPECT_EQ(getLastError(), ErrorFileNotFound);
}

TEST_F(ArchiveOpen, NoDriveIsACdRom) {
    const auto path = write(smallArchive());
    Archive* archive = nullptr;
    setLastError(0);
    EXPECT_FALSE(openArchive(path.c_str(), 0, RequireCdRom, &archive));
    EXPECT_EQ(getLastError(), 0u);
    // The flags are recorded as given, including a bit beyond WriteAccess, and do not stop the
    // archive from opening.
    ASSERT_TRUE(openArchive(path.c_str(), 0, WriteAccess | 0x40, &archive));
    EXPECT_EQ(archive->openFlags, WriteAccess | 0x40u);
}

TEST_F(ArchiveOpen, ToleratesTablesThatRunPastTheEndOfTheFile) {
    ArchiveImage image = ArchiveBuilder().add("war3map.w3i", sampleText(10, 2)).image();
    Bytes bytes = image.bytes();
    // Cut the block table's last 8 bytes: they read as zero before decryption.
    bytes.resize(bytes.size() - 8);
    // A block entry takes 16 bytes, and the cut removes the second half of the only one.
    // Decryption runs forward and each word depends on those before it, so filePos, ahead of the
    // cut, still comes out right, while flags is decrypted from zeros and does not.
    const auto path = write(bytes);
    Archive* archive = nullptr;
    ASSERT_TRUE(openArchive(path.c_str(), 0, 0, &archive));
    EXPECT_EQ(archive->blockTable[0].filePos, image.blockTable[0].filePos);
    EXPECT_NE(archive->blockTable[0].flags, image.blockTable[0].flags);
}

TEST_F(ArchiveOpen, AnArchiveWithoutBlocksOpensButYieldsNoFile) {
    ArchiveImage image = ArchiveBuilder().add("war3map.w3i", sampleText(10, 2)).image();
    // Only the block table is emptied. The hash table built for the member keeps its entry, which
    // now refers to a block that is not there, and the lookup must end as file not found.
    image.blockTable.clear();
    image.header.blockTableCount = 0;
    const auto path = write(image.bytes());
    Archive* archive = nullptr;
    ASSERT_TRUE(openArchive(path.c_str(), 0, 0, &archive));
    ArchiveFile* file = nullptr;
    EXPECT_FALSE(openFile("war3map.w3i", &file));
    EXPECT_EQ(getLastError(), ErrorFileNotFound);
}

TEST_F(ArchiveOpen, KeepsTheSearchOrderByPriorityThenOpening) {
    const auto path = write(smallArchive());
    Archive* one = nullptr;
    Archive* two = nullptr;
    Archive* three = nullptr;
    Archive* four = nullptr;
    ASSERT_TRUE(openArchive(path.c_str(), 0, 0, &one));
    ASSERT_TRUE(openArchive(path.c_str(), 5, 0, &two));
    ASSERT_TRUE(openArchive(path.c_str(), 0, 0, &three));
    // Priorities compare as unsigned: 0xFFFFFFFF comes first, where a signed comparison would read
    // it as -1 and put it last. The two archives of priority 0 keep the order in which they were
    // opened.
    ASSERT_TRUE(openArchive(path.c_str(), 0xFFFFFFFF, 0, &four));
    EXPECT_NE(one, three); // the same file twice gives two records
    // A reference, so the checks after closeArchive see the shortened list without fetching it
    // again. The count of four needs the list to be empty when the test starts.
    const HandleList<Archive>& order = libraryState().openArchives;
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order.at(0), four);
    EXPECT_EQ(order.at(1), two);
    EXPECT_EQ(order.at(2), one);
    EXPECT_EQ(order.at(3), three);
    EXPECT_TRUE(closeArchive(two));
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order.at(0), four);
    EXPECT_EQ(order.at(1), one);
    EXPECT_EQ(order.at(2), three);
}

TEST_F(ArchiveOpen, CloseRefusesHandlesThatAreNotOpen) {
    const auto path = write(smallArchive());
    Archive* first = nullptr;
    Archive* second = nullptr;
    ASSERT_TRUE(openArchive(path.c_str(), 0, 0, &first));
    ASSERT_TRUE(openArchive(path.c_str(), 0, 0, &second));
    EXPECT_FALSE(closeArchive(nullptr));
    EXPECT_EQ(getLastError(), ErrorInvalidParameter);
    // A handle must pass two tests: this record has the right magic but is not in the open list,
    // while second, below, is in the list but has a damaged magic.
    Archive foreign;
    foreign.header.magic = ArchiveMagic;
    EXPECT_FALSE(closeArchive(&foreign));
    second->header.magic[0] = 'X';
    EXPECT_FALSE(closeArchive(second));
    // With the magic restored the record is valid again and can be closed further down; the
    // refused attempts must have left it in the list.
    second->header.magic = ArchiveMagic;
    EXPECT_EQ(libraryState().openArchives.size(), 2u);
    EXPECT_TRUE(closeArchive(first));
    EXPECT_FALSE(closeArchive(first)); // closed twice: the freed record is not looked at
    EXPECT_EQ(libraryState().openArchives.size(), 1u);
    EXPECT_TRUE(closeArchive(second));
    EXPECT_FALSE(closeArchive(second));
    EXPECT_TRUE(libraryState().openArchives.empty());
}

TEST_F(ArchiveOpen, ShutdownClosesFilesThenArchives) {
    const auto path = write(smallArchive());
    Archive* archive = nullptr;
    ArchiveFile* a = nullptr;
    ArchiveFile* b = nullptr;
    ASSERT_TRUE(openArchive(path.c_str(), 0, 0, &archive));
    ASSERT_TRUE(openFile("war3map.w3i", &a));
    // A second handle on the same member, since names are matched without regard to case. Neither
    // file is closed here: shutdown has to do it, and none of the three pointers may be used
    // afterwards.
    ASSERT_TRUE(openFile("WAR3MAP.W3I", &b));
    shutdownArchiveLibrary();
    EXPECT_TRUE(libraryState().openFiles.empty());
    EXPECT_TRUE(libraryState().openArchives.empty());
    // The library stays usable afterwards.
    EXPECT_EQ(readWholeMember(path, "war3map.w3i"), sampleText(100, 1));
}

TEST(ArchiveLibrary, StartsWithTheTableKeysAndTheExecutablesFolder) {
    const LibraryState& state = libraryState();
    // The crypt tests get these same two values by hashing "(hash table)" and "(block table)" with
    // FileKey.
    EXPECT_EQ(state.hashTableKey, 0xC3AF3770u);
    EXPECT_EQ(state.blockTableKey, 0xEC83B3A3u);
    const std::string self = executablePath();
    EXPECT_EQ(state.baseDirectory, self.substr(0, self.rfind('/') + 1));
}

TEST_F(ArchiveOpen, RelativePathsFallBackToTheExecutablesFolder) {
    // A copy, not a reference: the calls below change the member, and the last line needs the old
    // value to restore it for later tests.
    const std::string base = libraryState().baseDirectory;
    ASSERT_FALSE(base.empty());
    EXPECT_EQ(base.back(), '/');
    // The folder is passed without a final slash; the setter adds one, so completePath can simply
    // join the two parts.
    EXPECT_TRUE(setBaseDirectory(folder_.path().c_str()));
    EXPECT_EQ(libraryState().baseDirectory, folder_.path().string() + "/");
    EXPECT_EQ(completePath("/abs/map.w3x"), "/abs/map.w3x");
    EXPECT_EQ(completePath("maps/a.w3x"), folder_.path().string() + "/maps/a.w3x");
    write(smallArchive(), "only-in-base.w3x");
    Archive* archive = nullptr;
    ASSERT_NE(::access("only-in-base.w3x", F_OK), 0); // not under the current directory
    EXPECT_TRUE(openArchive("only-in-base.w3x", 0, 0, &archive));

    setLastError(0);
    EXPECT_FALSE(setBaseDirectory(""));
    EXPECT_EQ(getLastError(), ErrorInvalidParameter);
    EXPECT_FALSE(setBaseDirectory((folder_.path() / "absent").c_str()));
    // One slash and 259 letters make a path of 260 characters. None of the three refused calls may
    // touch the base directory set earlier.
    EXPECT_FALSE(setBaseDirectory(("/" + std::string(259, 'a')).c_str()));
    EXPECT_EQ(libraryState().baseDirectory, folder_.path().string() + "/");
    EXPECT_TRUE(setBaseDirectory(base.c_str()));
}

} // namespace
} // namespace tolvane::test
