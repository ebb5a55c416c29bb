#include "archive/archive.h"
#include "archive/crypt.h"
#include "archive/file_lookup.h"
#include "archive/library.h"
#include "archive/records.h"
#include "platform/lasterror.h"
#include "tests/support/archive_builder.h"
#include "tests/support/sector_compressor.h"

#include <functional>
#include <gtest/gtest.h>

namespace tolvane::test {
namespace {

using FileLookup = ArchiveTest;

constexpr char Name[] = "war3map.w3i";

TEST_F(FileLookup, NamesMatchWhateverTheCaseOfTheirLetters) {
    const auto path =
        write(ArchiveBuilder()
                  .add("Units\\unitdata.txt", sampleText(300, 3), {Exists | Encrypted, {}, 0, {}})
                  .add(Name, sampleText(50, 4))
                  .bytes());
    EXPECT_EQ(readWholeMember(path, "WAR3MAP.W3I"), sampleText(50, 4));
    EXPECT_EQ(readWholeMember(path, "units\\UNITDATA.TXT"), sampleText(300, 3));
    // The folder is part of the name that is looked up, so the bare file name does not match, and
    // a slash is not taken for a backslash.
    EXPECT_FALSE(readWholeMember(path, "unitdata.txt").has_value());
    EXPECT_FALSE(readWholeMember(path, "Units/unitdata.txt").has_value());

    Archive* archive = nullptr;
    ArchiveFile* encrypted = nullptr;
    ArchiveFile* plain = nullptr;
    ASSERT_TRUE(openArchive(path.c_str(), 0, 0, &archive));
    ASSERT_TRUE(openFile("Units\\unitdata.txt", &encrypted));
    ASSERT_TRUE(openFile(Name, &plain));
    // The key is hashed from the part after the last backslash alone, while the handle's name
    // keeps the folder. A member without Encrypted has key 0.
    EXPECT_EQ(encrypted->key, hashString("unitdata.txt", FileKey));
    EXPECT_EQ(plain->key, 0u);
    EXPECT_STREQ(encrypted->name.data(), "Units\\unitdata.txt");
}

struct ChainCase {
    const char* what;
    // Rewrites the hash table around the entry of Name, which starts its chain at start and
    // sits at slot.
    std::function<void(std::vector<HashEntry>&, uint32_t start, uint32_t slot)> edit;
    bool found;
};

// Swaps instead of copying, so the table never holds the entry twice: the slot it leaves takes
// whatever the target slot held.
void moveEntry(std::vector<HashEntry>& table, uint32_t from, uint32_t to) {
    std::swap(table[from], table[to]);
}

// Both mark a slot without an entry, but a probe goes on past Deleted and stops at Free.
const HashEntry Deleted{0, 0, 0, BlockIndexDeleted};
const HashEntry Free{0, 0, 0, BlockIndexFree};

TEST_F(FileLookup, ProbesTheChainUpToAFreeSlot) {
    const uint32_t count = 16;
    const ChainCase Cases[] = {
        {"entry in its start slot", [](auto&, uint32_t, uint32_t) {}, true},
        {"a deleted slot ahead of the entry",
         [](auto& t, uint32_t start, uint32_t slot) {
             // The move has to come before start is overwritten: the only entry sits in its start
             // slot, so the other order would wipe it out.
             moveEntry(t, slot, (start + 1) % count);
             t[start] = Deleted;
         },
         true},
        {"a free slot ahead of the entry",
         [](auto& t, uint32_t start, uint32_t slot) {
             moveEntry(t, slot, (start + 1) % count);
             t[start] = Free;
         },
         false},
        {"entry one slot behind its start, every other slot deleted: wraps around",
         [](auto& t, uint32_t start, uint32_t slot) {
             // For start 0 this gives (0 + 16 - 1) % 16 = 15, the last slot a probe from start
             // reaches after passing 15 deleted ones.
             const uint32_t behind = (start + count - 1) % count;
             moveEntry(t, slot, behind);
             for (uint32_t i = 0; i < count; ++i) {
                 if (i != behind) {
                     t[i] = Deleted;
                 }
             }
         },
         true},
        {"no free slot and no entry: one full turn",
         [](auto& t, uint32_t, uint32_t) { t.assign(count, Deleted); }, false},
        {"entry deleted in place",
         [](auto& t, uint32_t, uint32_t slot) { t[slot].blockIndex = BlockIndexDeleted; }, false},
        {"entry of another locale",
         [](auto& t, uint32_t, uint32_t slot) { t[slot].locale = 0x409; }, false},
        {"first check differs", [](auto& t, uint32_t, uint32_t slot) { t[slot].nameCheckA ^= 1; },
         false},
        {"second check differs", [](auto& t, uint32_t, uint32_t slot) { t[slot].nameCheckB ^= 1; },
         false},
    };
    for (const ChainCase& c : Cases) {
        ArchiveImage image = ArchiveBuilder(3, count).add(Name, sampleText(20, 1)).image();
        // The same hash and modulo as the lookup uses, so start is the slot where probing for Name
        // begins.
        const uint32_t start = hashString(Name, TableOffset) % count;
        c.edit(image.hashTable, start, image.slotOf(Name));
        const auto path = write(image.bytes());
        Archive* archive = nullptr;
        ASSERT_TRUE(openArchive(path.c_str(), 0, 0, &archive)) << c.what;
        ArchiveFile* file = nullptr;
        // Cleared first, so that a successful open can be checked to leave the last error at 0.
        setLastError(0);
        EXPECT_EQ(openFile(Name, &file), c.found) << c.what;
        // Another locale or a differing name check makes the entry a non-match, so those cases end
        // as not found, not as invalid.
        EXPECT_EQ(getLastError(), c.found ? 0u : ErrorFileNotFound) << c.what;
        shutdownArchiveLibrary();
    }
}

// A change that leaves the hash entry matching Name but makes what it points to unusable.
struct UnusableCase {
    const char* what;
    std::function<void(ArchiveImage&)> edit;
};

TEST_F(FileLookup, RefusesEntriesThatCannotBeUsed) {
    // Name is the only member, so its block has index 0 and index 1 is already past the table.
    const UnusableCase Cases[] = {
        {"block lacks Exists", [](ArchiveImage& i) { i.blockTable[0].flags &= ~Exists; }},
        {"block index past the table",
         [](ArchiveImage& i) { i.hashTable[i.slotOf(Name)].blockIndex = 1; }},
        {"encrypted file whose key comes out 0",
         [](ArchiveImage& i) {
             BlockEntry& block = i.blockTable[0];
             block.flags |= Encrypted | KeyAdjusted;
             // An adjusted key is (key + filePos) ^ fileSize. With fileSize set to key + filePos
             // both sides of the XOR are equal and the result is 0.
             block.fileSize = hashString(Name, FileKey) + block.filePos;
         }},
    };
    for (const UnusableCase& c : Cases) {
        ArchiveImage image = ArchiveBuilder().add(Name, sampleText(20, 1)).image();
        c.edit(image);
        const auto path = write(image.bytes());
        Archive* archive = nullptr;
        ASSERT_TRUE(openArchive(path.c_str(), 0, 0, &archive)) << c.what;
        ArchiveFile* file = nullptr;
        EXPECT_FALSE(openFile(Name, &file)) << c.what;
        EXPECT_EQ(getLastError(), ErrorFileInvalid) << c.what;
        // A refused open must not leave a half-made file in the library's list.
        EXPECT_TRUE(libraryState().openFiles.empty()) << c.what;
        shutdownArchiveLibrary();
    }
}

TEST_F(FileLookup, TheFirstArchiveInSearchOrderThatHoldsTheNameDecides) {
    const auto low = write(ArchiveBuilder().add(Name, sampleText(20, 1)).bytes(), "low.w3x");
    ArchiveImage broken = ArchiveBuilder().add(Name, sampleText(30, 2)).image();
    broken.blockTable[0].flags &= ~Exists;
    const auto high = write(broken.bytes(), "high.w3x");
    const auto other = write(ArchiveBuilder().add(Name, sampleText(40, 3)).bytes(), "other.w3x");
    Archive* archives[3] = {};
    ASSERT_TRUE(openArchive(low.c_str(), 0, 0, &archives[0]));
    ASSERT_TRUE(openArchive(other.c_str(), 0, 0, &archives[1]));
    ArchiveFile* file = nullptr;
    ASSERT_TRUE(openFile(Name, &file));
    EXPECT_EQ(file->archive, archives[0]); // equal priority: opened first
    // Priority 1 puts this archive ahead of the two opened earlier with priority 0.
    ASSERT_TRUE(openArchive(high.c_str(), 1, 0, &archives[2]));
    ArchiveFile* unusable = nullptr;
    // The search ends at the first archive holding the name, even though the entry is unusable
    // there; it does not go on to the good copies behind it.
    EXPECT_FALSE(openFile(Name, &unusable));
    EXPECT_EQ(getLastError(), ErrorFileInvalid);
}

TEST_F(FileLookup, OpenFileInArchiveLooksInThatArchiveAlone) {
    const auto high = write(ArchiveBuilder().add(Name, sampleText(20, 1)).bytes(), "high.w3x");
    const auto low = write(
        ArchiveBuilder().add(Name, sampleText(30, 2)).add("low.txt", sampleText(5, 3)).bytes(),
        "low.w3x");
    Archive* highArchive = nullptr;
    Archive* lowArchive = nullptr;
    ASSERT_TRUE(openArchive(high.c_str(), 1, 0, &highArchive));
    ASSERT_TRUE(openArchive(low.c_str(), 0, 0, &lowArchive));
    ArchiveFile* file = nullptr;
    // highArchive also holds Name and comes first in search order, so the size of 30 shows that
    // the order was not used.
    ASSERT_TRUE(openFileInArchive(lowArchive, Name, &file));
    EXPECT_EQ(file->archive, lowArchive);
    EXPECT_EQ(file->block().fileSize, 30u);
    ArchiveFile* fromHigh = nullptr;
    ASSERT_TRUE(openFile(Name, &fromHigh));
    EXPECT_EQ(fromHigh->archive, highArchive);

    setLastError(0);
    EXPECT_FALSE(openFileInArchive(highArchive, "low.txt", &file));
    EXPECT_EQ(getLastError(), ErrorFileNotFound);
    ASSERT_TRUE(closeFile(fromHigh));
    ASSERT_TRUE(closeArchive(highArchive)); // a handle no longer listed is refused
    // Counted once the closes are done; none of the refused calls below may add to it.
    const size_t openCount = libraryState().openFiles.size();
    for (Archive* missing : {static_cast<Archive*>(nullptr), highArchive}) {
        setLastError(0);
        EXPECT_FALSE(openFileInArchive(missing, Name, &file));
        EXPECT_EQ(getLastError(), ErrorInvalidParameter);
    }
    setLastError(0);
    EXPECT_FALSE(openFileInArchive(lowArchive, nullptr, &file));
    EXPECT_EQ(getLastError(), ErrorInvalidParameter);
    EXPECT_FALSE(openFileInArchive(lowArchive, Name, nullptr));
    EXPECT_EQ(libraryState().openFiles.size(), openCount);
}

TEST_F(FileLookup, ReportsMissingArguments) {
    ArchiveFile* file = nullptr;
    // With no archive open there is nothing to search and the null name is not reported. The same
    // call gives invalid parameter once an archive is open.
    EXPECT_FALSE(openFile(nullptr, &file));
    EXPECT_EQ(getLastError(), ErrorFileNotFound); // no archive open
    EXPECT_FALSE(openFile(Name, &file));
    EXPECT_EQ(getLastError(), ErrorFileNotFound);
    const auto path = write(ArchiveBuilder().add(Name, sampleText(20, 1)).bytes());
    Archive* archive = nullptr;
    ASSERT_TRUE(openArchive(path.c_str(), 0, 0, &archive));
    EXPECT_FALSE(openFile(nullptr, &file));
    EXPECT_EQ(getLastError(), ErrorInvalidParameter);
    // The call before left the same code behind, so without this reset the check below would prove
    // nothing.
    setLastError(0);
    EXPECT_FALSE(openFile(Name, nullptr));
    EXPECT_EQ(getLastError(), ErrorInvalidParameter);
    EXPECT_TRUE(libraryState().openFiles.empty());
}

// The owner closes its file once: when it goes, or when another file is moved into it; a move
// leaves the source empty, and a failed open leaves the owner empty with the reason set.
TEST_F(FileLookup, AMemberOwnerClosesItsFileOnce) {
    const auto path = write(
        ArchiveBuilder().add("a.txt", sampleText(40, 1)).add("b.txt", sampleText(60, 2)).bytes());
    const OpenedArchive archive(path.c_str());
    ASSERT_TRUE(archive);
    const HandleList<ArchiveFile>& open = libraryState().openFiles;
    const size_t before = open.size();
    {
        OpenedMember a(*archive, "a.txt");
        ASSERT_TRUE(a);
        OpenedMember moved(std::move(a));
        EXPECT_FALSE(a);
        ASSERT_TRUE(moved);
        EXPECT_EQ(open.size(), before + 1);
        moved = OpenedMember(*archive, "b.txt");
        EXPECT_EQ(open.size(), before + 1);
        EXPECT_EQ(getFileSize(moved.get(), nullptr), 60u);

        const OpenedMember anywhere("a.txt");
        ASSERT_TRUE(anywhere);
        EXPECT_EQ(open.size(), before + 2);
        const OpenedMember missing(*archive, "absent.txt");
        EXPECT_FALSE(missing);
        EXPECT_EQ(getLastError(), ErrorFileNotFound);
        EXPECT_EQ(open.size(), before + 2);
    }
    EXPECT_EQ(open.size(), before);
}

} // namespace
} // namespace tolvane::test
