#include "tests/support/archive_builder.h"

#include "archive/crypt.h"
#include "archive/library.h"
#include "platform/little_endian.h"
#include "tests/support/implode_encoder.h"
#include "tests/support/sector_compressor.h"

#include <array>
#include <fstream>
#include <stdexcept>

namespace tolvane::test {

namespace {

void appendLE32(Bytes* out, uint32_t value) {
    uint8_t word[4];
    writeLE32(word, value);
    out->insert(out->end(), word, word + 4);
}

void appendLE16(Bytes* out, uint16_t value) {
    out->push_back(static_cast<uint8_t>(value));
    out->push_back(static_cast<uint8_t>(value >> 8));
}

Bytes encodeHeader(const ArchiveHeader& header) {
    Bytes out(header.magic.begin(), header.magic.end());
    appendLE32(&out, header.headerSize);
    appendLE32(&out, header.archiveSize);
    appendLE16(&out, header.formatVersion);
    appendLE16(&out, header.sectorSizeShift);
    appendLE32(&out, header.hashTablePos);
    appendLE32(&out, header.blockTablePos);
    appendLE32(&out, header.hashTableCount);
    appendLE32(&out, header.blockTableCount);
    return out;
}

std::array<uint32_t, 4> fieldsOf(const HashEntry& entry) {
    return {entry.nameCheckA, entry.nameCheckB, entry.locale, entry.blockIndex};
}

std::array<uint32_t, 4> fieldsOf(const BlockEntry& block) {
    return {block.filePos, block.storedSize, block.fileSize, block.flags};
}

// Serializes field by field, so neither struct padding nor host byte order reaches the file. The
// fieldsOf overload for Record sets the field order.
template <typename Record> Bytes encryptedTable(const std::vector<Record>& table, uint32_t key) {
    Bytes out;
    for (const Record& record : table) {
        for (uint32_t field : fieldsOf(record)) {
            appendLE32(&out, field);
        }
    }
    encryptBlock(out.data(), static_cast<uint32_t>(out.size()), key);
    return out;
}

} // namespace

// Scans from slot 0 and does not probe from the name's hash, so it finds an entry wherever a test
// has moved it. Locale is ignored: of two entries with the same name, the lower slot wins.
uint32_t ArchiveImage::slotOf(const std::string& name) const {
    const uint32_t a = hashString(name.c_str(), NameCheckA);
    const uint32_t b = hashString(name.c_str(), NameCheckB);
    for (uint32_t i = 0; i < hashTable.size(); ++i) {
        if (hashTable[i].nameCheckA == a && hashTable[i].nameCheckB == b) {
            return i;
        }
    }
    return static_cast<uint32_t>(hashTable.size());
}

Bytes ArchiveImage::bytes() const {
    Bytes out = prefix;
    const Bytes headerBytes = encodeHeader(header);
    out.insert(out.end(), headerBytes.begin(), headerBytes.end());
    out.insert(out.end(), body.begin(), body.end());
    const Bytes hashBytes = encryptedTable(hashTable, libraryState().hashTableKey);
    const Bytes blockBytes = encryptedTable(blockTable, libraryState().blockTableKey);
    out.insert(out.end(), hashBytes.begin(), hashBytes.end());
    out.insert(out.end(), blockBytes.begin(), blockBytes.end());
    return out;
}

ArchiveBuilder::ArchiveBuilder(uint16_t sectorSizeShift, uint32_t hashTableCount)
    : sectorSizeShift_(sectorSizeShift), hashTableCount_(hashTableCount) {}

ArchiveBuilder& ArchiveBuilder::headerOffset(uint32_t offset) {
    headerOffset_ = offset;
    return *this;
}

ArchiveBuilder& ArchiveBuilder::alternateMagic(uint32_t dataSkip) {
    alternateMagic_ = true;
    dataSkip_ = dataSkip;
    return *this;
}

ArchiveBuilder& ArchiveBuilder::add(const std::string& name, Bytes content, MemberOptions options) {
    members_.push_back({name, std::move(content), std::move(options)});
    return *this;
}

ArchiveImage ArchiveBuilder::image() const {
    ArchiveImage image;
    image.prefix.assign(headerOffset_, 0xA5);
    image.header.magic = alternateMagic_ ? AlternateMagic : ArchiveMagic;
    image.header.headerSize = HeaderLength;
    image.header.sectorSizeShift = sectorSizeShift_;
    // placeMember recognizes an unused slot by BlockIndexFree, so the table has to be filled
    // before the first member is placed.
    image.hashTable.assign(hashTableCount_,
                           HashEntry{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, BlockIndexFree});
    for (const Member& member : members_) {
        placeMember(member, &image);
    }
    // Positions count from the start of the header, so the prefix is left out. With a body of 100
    // bytes the hash table lies at HeaderLength + 100, and the block table follows 16 entries
    // later by default.
    image.header.hashTablePos = static_cast<uint32_t>(HeaderLength + image.body.size());
    image.header.blockTablePos = image.header.hashTablePos + hashTableCount_ * HashEntryLength;
    image.header.hashTableCount = hashTableCount_;
    image.header.blockTableCount = static_cast<uint32_t>(image.blockTable.size());
    image.header.archiveSize =
        image.header.blockTablePos + image.header.blockTableCount * BlockEntryLength;
    return image;
}

void ArchiveBuilder::placeMember(const Member& member, ArchiveImage* image) const {
    const MemberOptions& options = member.options;
    const uint32_t sectorSize = SectorSizeBase << sectorSizeShift_;
    BlockEntry block;
    // Taken before anything is appended, so with the alternate magic filePos points at the skip
    // length and not at the member's data.
    block.filePos = static_cast<uint32_t>(HeaderLength + image->body.size());
    block.fileSize = static_cast<uint32_t>(member.content.size());
    block.flags = options.flags;
    if (alternateMagic_) {
        // The skip length counts its own four bytes: a dataSkip of 16 writes the word and 12
        // filler bytes. It has to be at least 4, since a smaller value would make the resize cut
        // into the word. The skipped bytes are not part of storedSize.
        appendLE32(&image->body, dataSkip_);
        image->body.resize(image->body.size() + dataSkip_ - 4, 0x5A);
    }
    uint32_t key = hashString(member.name.c_str(), FileKey);
    if ((block.flags & KeyAdjusted) != 0) {
        // Needs the final filePos and fileSize, so it comes after both are set. For a name key of
        // 0x1000, position 0x20 and size 5 it gives 0x1020 ^ 5 = 0x1025.
        key = (key + block.filePos) ^ block.fileSize;
    }
    const bool encrypted = (block.flags & Encrypted) != 0;
    const bool hasTable = (block.flags & (Compressed | Imploded)) != 0;

    std::vector<Bytes> sectors;
    for (size_t start = 0; start < member.content.size(); start += sectorSize) {
        // The last sector may be short: with sectors of 4096 bytes, 5000 bytes of content give
        // 4096 and 904. Empty content gives no sector at all.
        const size_t length = std::min<size_t>(sectorSize, member.content.size() - start);
        Bytes sector(member.content.begin() + static_cast<std::ptrdiff_t>(start),
                     member.content.begin() + static_cast<std::ptrdiff_t>(start + length));
        if (hasTable) {
            if (!options.encode) {
                throw std::logic_error("a compressed member needs an encoder");
            }
            Bytes encoded = options.encode(sector);
            // An encoding of equal length is dropped too, so a stored sector as long as its
            // content is always the raw content.
            if (encoded.size() < sector.size()) {
                sector = std::move(encoded);
            }
        }
        sectors.push_back(std::move(sector));
    }
    std::vector<uint32_t> offsets;
    Bytes data;
    if (hasTable) {
        // The table has one entry more than there are sectors, the last marking the end of the
        // data. Three sectors of 100, 50 and 20 bytes give 16, 116, 166 and 186, counted from the
        // start of the table. An empty member gets the single offset 4.
        uint32_t offset = static_cast<uint32_t>((sectors.size() + 1) * 4);
        for (const Bytes& sector : sectors) {
            offsets.push_back(offset);
            offset += static_cast<uint32_t>(sector.size());
        }
        offsets.push_back(offset);
        // Only the table changes here; the sectors are still appended in order at their real
        // sizes, so an edited offset can disagree with the data.
        if (options.editOffsets) {
            options.editOffsets(offsets);
        }
        for (uint32_t value : offsets) {
            appendLE32(&data, value);
        }
        if (encrypted) {
            // Sector i uses key + i, so key - 1 gives the table a key next to that of sector 0 and
            // different from it.
            encryptBlock(data.data(), static_cast<uint32_t>(data.size()), key - 1);
        }
    }
    for (size_t i = 0; i < sectors.size(); ++i) {
        Bytes sector = sectors[i];
        if (encrypted) {
            encryptBlock(sector.data(), static_cast<uint32_t>(sector.size()),
                         key + static_cast<uint32_t>(i));
        }
        data.insert(data.end(), sector.begin(), sector.end());
    }
    image->body.insert(image->body.end(), data.begin(), data.end());
    // Includes the offset table as well as the sectors.
    block.storedSize = static_cast<uint32_t>(data.size());

    const auto blockIndex = static_cast<uint32_t>(image->blockTable.size());
    image->blockTable.push_back(block);
    const uint32_t count = hashTableCount_;
    uint32_t slot = hashString(member.name.c_str(), TableOffset) % count;
    // Probes linearly and wraps around: with 16 slots, slot 15 is followed by slot 0. After count
    // steps every slot has been seen taken. Names are not compared, so adding a name twice, for
    // example under two locales, takes two slots.
    for (uint32_t tries = 0; image->hashTable[slot].blockIndex != BlockIndexFree; ++tries) {
        if (tries == count) {
            throw std::logic_error("hash table full");
        }
        slot = (slot + 1) % count;
    }
    image->hashTable[slot] = {hashString(member.name.c_str(), NameCheckA),
                              hashString(member.name.c_str(), NameCheckB), options.locale,
                              blockIndex};
}

SectorEncoder maskEncoder(uint8_t mask) {
    return [mask](const Bytes& content) { return compressSector(mask, content); };
}

SectorEncoder implodeEncoder() {
    return [](const Bytes& content) { return implodeStream(content, ImplodeLiterals::Binary, 6); };
}

std::filesystem::path writeArchiveFile(const std::filesystem::path& folder, const std::string& name,
                                       const Bytes& bytes) {
    const std::filesystem::path path = folder / name;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // One check covers a failed open too, because writing to a stream that did not open leaves it
    // in a failed state.
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
    return path;
}

std::optional<Bytes> readWholeMember(const std::filesystem::path& path, const std::string& member) {
    const OpenedArchive archive(path.c_str());
    if (!archive) {
        return std::nullopt;
    }
    std::optional<Bytes> content;
    ArchiveFile* file = nullptr;
    if (openFile(member.c_str(), &file)) {
        const uint32_t size = getFileSize(file, nullptr);
        Bytes buffer(size_t{size} + 1); // never empty, so that data() is a real buffer
        uint32_t bytesRead = 0;
        // A read that succeeds but returns fewer bytes than the reported size counts as a failure,
        // and content stays empty.
        if (readFile(file, buffer.data(), 0xFFFFFFFF, &bytesRead, nullptr) && bytesRead == size) {
            buffer.resize(size);
            content = std::move(buffer);
        }
        // Closed here so that the file goes before the archive, which lasts until the function
        // returns.
        closeFile(file);
    }
    return content;
}

std::vector<CutLength> cutLengths(const Bytes& file) {
    size_t offset = 0;
    while (offset + HeaderLength <= file.size() && !isArchiveMagic(file.data() + offset)) {
        offset += HeaderStep;
    }
    if (offset + HeaderLength > file.size()) {
        throw std::invalid_argument("no archive header");
    }
    const ArchiveHeader header = decodeArchiveHeader(file.data() + offset);
    const size_t hashTable = offset + header.hashTablePos;
    return {{"a little past the header and the tables' size",
             offset + size_t{header.hashTableCount + header.blockTableCount} * 16 + 100},
            {"half the file", file.size() / 2},
            {"at the hash table", hashTable},
            {"in the hash table", hashTable + size_t{header.hashTableCount} * 8},
            {"at the block table", offset + header.blockTablePos}};
}

// GoogleTest calls this before it destroys the fixture, so the library is shut down while folder_
// still exists.
void ArchiveTest::TearDown() {
    shutdownArchiveLibrary();
}

} // namespace tolvane::test
