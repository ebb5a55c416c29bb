#include "archive/archive.h"
#include "tests/support/archive_builder.h"
#include "tests/support/sector_compressor.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <unistd.h>

namespace tolvane::test {
namespace {

const char* const Members[] = {"war3map.w3i", "war3map.wts", "Units\\units.txt", "(listfile)"};

Bytes smallValidArchive() {
    return ArchiveBuilder(0, 8)
        .headerOffset(512)
        .add(Members[0], sampleText(1200, 1), {Exists | Compressed, maskEncoder(0x02)})
        .add(Members[1], sampleText(700, 2),
             {Exists | Encrypted | KeyAdjusted | Imploded, implodeEncoder()})
        .add(Members[2], randomBytes(300, 3), {Exists | Encrypted})
        .add(Members[3], sampleText(100, 4), {Exists | Compressed, maskEncoder(0x08)})
        .bytes();
}

// Opens the archive and reads every member it can, in pieces, up to 1 MiB each. Returns how
// many members read whole. Nothing may crash or touch memory it must not (the sanitizer build
// checks that), no piece may report more bytes than were asked, and no member may deliver
// more than its size.
int readEverything(const std::filesystem::path& path) {
    Archive* archive = nullptr;
    if (!openArchive(path.c_str(), 0, 0, &archive)) {
        return 0;
    }
    int whole = 0;
    for (const char* name : Members) {
        ArchiveFile* file = nullptr;
        if (!openFile(name, &file)) {
            continue;
        }
        const uint32_t size = getFileSize(file, nullptr);
        Bytes buffer(5000);
        uint32_t total = 0;
        uint32_t bytesRead = 0;
        bool ok = true;
        while (ok && total < (1u << 20)) {
            ok = readFile(file, buffer.data(), static_cast<uint32_t>(buffer.size()), &bytesRead,
                          nullptr);
            EXPECT_LE(bytesRead, buffer.size());
            total += bytesRead;
            if (bytesRead == 0) {
                break;
            }
        }
        // However damaged the archive, a member never delivers more than its stated size.
        EXPECT_LE(total, size) << name;
        whole += ok && total == size ? 1 : 0;
        EXPECT_TRUE(closeFile(file));
    }
    EXPECT_TRUE(closeArchive(archive));
    return whole;
}

// Thousands of small files are written here: in memory (/dev/shm) where the system has it.
class BadInput : public ArchiveTest {
  protected:
    void TearDown() override {
        ArchiveTest::TearDown();
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    const std::filesystem::path& writeScratch(const Bytes& bytes) {
        writeArchiveFile(path_.parent_path(), path_.filename().string(), bytes);
        return path_;
    }

  private:
    std::filesystem::path path_ =
        (std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                   : folder_.path()) /
        ("tolvane-bad-input-" + std::to_string(::getpid()) + ".w3x");
};

TEST_F(BadInput, EveryPrefixOfAnArchiveFailsCleanly) {
    const Bytes archive = smallValidArchive();
    ASSERT_EQ(readEverything(writeScratch(archive)), 4);
    // A block table cut short reads as zero bytes before decryption, which is tolerated, so
    // only prefixes that lose more than the block table may be expected to fail.
    const size_t blockTableStart = archive.size() - 4 * BlockEntryLength;
    for (size_t length = 0; length < archive.size(); ++length) {
        const int whole =
            readEverything(writeScratch(Bytes(archive.begin(), archive.begin() + length)));
        if (length < blockTableStart) {
            EXPECT_LT(whole, 4) << "prefix of " << length;
        }
    }
}

TEST_F(BadInput, RandomByteFlipsNeverCrash) {
    const Bytes archive = smallValidArchive();
    std::mt19937 random(20240601);
    std::uniform_int_distribution<size_t> position(0, archive.size() - 1);
    std::uniform_int_distribution<int> value(1, 255);
    std::uniform_int_distribution<int> flipCount(1, 4);
    for (int round = 0; round < 3000; ++round) {
        Bytes mutated = archive;
        for (int flips = flipCount(random); flips > 0; --flips) {
            mutated[position(random)] ^= static_cast<uint8_t>(value(random));
        }
        readEverything(writeScratch(mutated));
    }
}

} // namespace
} // namespace tolvane::test
