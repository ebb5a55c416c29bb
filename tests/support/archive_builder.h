#pragma once

#include "archive/records.h"
#include "tests/support/test_paths.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tolvane::test {

using Bytes = std::vector<uint8_t>;

// Turns the content of one sector into its stored form: a mask byte and compressed bytes for
// a Compressed member, a bare implode stream for an Imploded one.
using SectorEncoder = std::function<Bytes(const Bytes& content)>;

struct MemberOptions {
    MemberOptions(uint32_t memberFlags = Exists, SectorEncoder sectorEncoder = {},
                  uint32_t memberLocale = 0,
                  std::function<void(std::vector<uint32_t>&)> offsetEditor = {})
        : flags(memberFlags), encode(std::move(sectorEncoder)), locale(memberLocale),
          editOffsets(std::move(offsetEditor)) {}

    uint32_t flags;       // BlockFlags of the member
    SectorEncoder encode; // needed when flags has Compressed or Imploded
    uint32_t locale;
    // Edits the member's SectorOffsetTable before it is encrypted, for malformed members.
    std::function<void(std::vector<uint32_t>&)> editOffsets;
};

// Everything an archive file holds, laid out but not yet encrypted: tests may edit any field
// before bytes() writes the file image.
struct ArchiveImage {
    Bytes prefix; // the bytes in front of the header; its length is the header offset
    ArchiveHeader header;
    Bytes body; // the member data between the header and the tables
    std::vector<HashEntry> hashTable;
    std::vector<BlockEntry> blockTable;

    // The slot that holds name's entry; hashTable.size() when it has none.
    uint32_t slotOf(const std::string& name) const;

    // The archive file: prefix, header, body, then both tables encrypted with their keys.
    // The header's table positions and counts are written as they stand.
    Bytes bytes() const;
};

// Builds archives as the game's tools write them: header, member data, hash table, block
// table. Compressed and Imploded members get a SectorOffsetTable; a sector whose stored form
// would not be shorter than its content is stored as is. Encrypted members are encrypted with
// the key of their name (adjusted by position and size when KeyAdjusted).
class ArchiveBuilder {
  public:
    explicit ArchiveBuilder(uint16_t sectorSizeShift = 3, uint32_t hashTableCount = 16);

    ArchiveBuilder& headerOffset(uint32_t offset);
    ArchiveBuilder& alternateMagic(uint32_t dataSkip);
    ArchiveBuilder& add(const std::string& name, Bytes content, MemberOptions options = {});

    ArchiveImage image() const;
    Bytes bytes() const { return image().bytes(); }

  private:
    struct Member {
        std::string name;
        Bytes content;
        MemberOptions options;
    };
    void placeMember(const Member& member, ArchiveImage* image) const;

    uint16_t sectorSizeShift_;
    uint32_t hashTableCount_;
    uint32_t headerOffset_ = 0;
    bool alternateMagic_ = false;
    uint32_t dataSkip_ = 0;
    std::vector<Member> members_;
};

// Encoders for MemberOptions::encode: a Compressed member's sectors through the methods of
// mask, an Imploded member's sectors as bare implode streams.
SectorEncoder maskEncoder(uint8_t mask);
SectorEncoder implodeEncoder();

// Writes bytes to folder/name and returns the path.
std::filesystem::path writeArchiveFile(const std::filesystem::path& folder, const std::string& name,
                                       const Bytes& bytes);

// Opens the archive at path, reads member whole from position 0 and closes both; none when
// any step fails (the archive is closed all the same).
std::optional<Bytes> readWholeMember(const std::filesystem::path& path, const std::string& member);

// Where a map file is cut short in tests, each length named for what it loses: a length a
// little past the header and the tables' size (so that it still opens as an archive), half the
// file, the hash table's start (both tables lost), its middle, and the block table's start (the
// hash table kept whole).
struct CutLength {
    std::string what;
    size_t length;
};
std::vector<CutLength> cutLengths(const Bytes& file);

// Base of the archive reader's tests: a fresh temporary folder per test, and every archive
// and file a test leaves open is closed after it, so tests never see each other's handles.
class ArchiveTest : public ::testing::Test {
  protected:
    void TearDown() override;
    std::filesystem::path write(const Bytes& bytes, const std::string& name = "test.w3x") {
        return writeArchiveFile(folder_.path(), name, bytes);
    }

    TempDir folder_;
};

} // namespace tolvane::test
