#include "play/pe_version.h"

#include "platform/file_reader.h"
#include "platform/little_endian.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <vector>

namespace tolvane {
namespace {

// The DOS header: its magic "MZ" and the offset of the PE signature.
constexpr size_t DosHeaderSize = 64;
constexpr size_t DosMagicOffset = 0;
constexpr uint16_t DosMagic = 0x5A4D;
constexpr size_t PeOffsetField = 0x3C;

// The PE signature and the file header after it, offsets from the signature.
constexpr size_t FileHeaderSize = 24;
constexpr uint32_t PeSignature = 0x00004550; // "PE\0\0"
constexpr size_t SectionCountOffset = 6;
constexpr size_t OptionalHeaderSizeOffset = 20;

// The optional header, offsets from its start: the magic, then where the data directories'
// count and table lie for each width. The resources are the table's third entry.
constexpr size_t OptionalMagicOffset = 0;
constexpr uint16_t Pe32Magic = 0x10B;
constexpr uint16_t Pe32PlusMagic = 0x20B;
constexpr size_t Pe32DirectoryCountOffset = 92;
constexpr size_t Pe32DirectoriesOffset = 96;
constexpr size_t Pe32PlusDirectoryCountOffset = 108;
constexpr size_t Pe32PlusDirectoriesOffset = 112;
constexpr uint32_t ResourceDirectoryIndex = 2;
constexpr size_t DataDirectorySize = 8;
// The most of the optional header read: the 64-bit header up to the resources' entry.
constexpr size_t OptionalHeaderRead =
    Pe32PlusDirectoriesOffset + (ResourceDirectoryIndex + 1) * DataDirectorySize;

// A row of the section table.
constexpr size_t SectionRowSize = 40;
constexpr size_t SectionVirtualSizeOffset = 8;
constexpr size_t SectionRvaOffset = 12;
constexpr size_t SectionRawSizeOffset = 16;
constexpr size_t SectionRawOffsetOffset = 20;
// The most sections the Windows loader maps in a program (up to Windows XP); the game's
// programs have a handful.
constexpr uint16_t MaxSections = 96;

// A resource directory and its entries. An entry's first field is an id, or with its top bit
// set the offset of a name (so a name never equals an id); its second an offset from the start
// of the resources, with SubdirectoryBit set when it leads to a directory.
constexpr size_t DirectorySize = 16;
constexpr size_t NamedCountOffset = 12;
constexpr size_t IdCountOffset = 14;
constexpr size_t DirectoryEntrySize = 8;
constexpr uint32_t SubdirectoryBit = 0x80000000;
// The most entries of one directory read. A program's type directory holds a few dozen.
constexpr uint32_t MaxDirectoryEntries = 4096;
constexpr uint32_t VersionResourceType = 16;
// A data entry: the data's RVA and size.
constexpr size_t DataEntrySize = 16;
constexpr size_t DataRvaOffset = 0;
constexpr size_t DataSizeOffset = 4;

// The VS_VERSIONINFO block, offsets from its start, and the fixed file information in it.
constexpr size_t BlockLengthOffset = 0;
constexpr size_t BlockValueLengthOffset = 2;
constexpr size_t BlockKeyOffset = 6;
constexpr std::string_view VersionKey = "VS_VERSION_INFO"; // in UTF-16, with its terminator
constexpr size_t BlockKeyEnd = BlockKeyOffset + 2 * (VersionKey.size() + 1);
constexpr size_t FixedInfoOffset = (BlockKeyEnd + 3) / 4 * 4;
constexpr size_t FixedInfoSize = 52;
constexpr size_t VersionBlockRead = FixedInfoOffset + FixedInfoSize;
constexpr size_t FixedSignatureOffset = 0;
constexpr uint32_t FixedSignature = 0xFEEF04BD;
constexpr size_t FileVersionOffset = 8;
constexpr size_t ProductVersionOffset = 16;

// The bytes of the program, from memory or from a file. Invariant: never fetches a byte at or
// past size_; a fetch that would reach past it fetches nothing and fails.
class ByteReader {
  public:
    explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes), size_(bytes.size()) {}
    ByteReader(const FileReader& file, uint64_t size) : file_(&file), size_(size) {}

    uint64_t size() const { return size_; }
    int readError() const { return readError_; }

    // Copies out.size() bytes from offset into out.
    bool fetch(uint64_t offset, std::span<uint8_t> out) {
        if (offset > size_ || out.size() > size_ - offset) {
            return false;
        }
        if (file_ == nullptr) {
            std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), out.size(),
                        out.begin());
            return true;
        }
        uint32_t got = 0;
        if (!file_->readAt(offset, out.data(), static_cast<uint32_t>(out.size()), &got)) {
            readError_ = errno;
            return false;
        }
        if (got != out.size()) {
            readError_ = EIO; // the file grew shorter since it was opened
            return false;
        }
        return true;
    }

  private:
    std::span<const uint8_t> bytes_;   // the program, when read from memory
    const FileReader* file_ = nullptr; // the program, when read from a file
    uint64_t size_;                    // the program's size in bytes
    int readError_ = 0;                // errno of the first failed file read, else 0
};

std::string hex(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

// A section as the section table gives it.
struct Section {
    uint32_t rva;         // where it starts in memory
    uint32_t virtualSize; // its size in memory (0 in some old programs: rawSize then)
    uint32_t rawSize;     // its size in the file
    uint32_t rawOffset;   // where it starts in the file
};

// Where some bytes of the program lie in the file.
struct FileRange {
    uint64_t offset; // from the start of the file
    uint64_t length; // in bytes
};

// The whole state of one reading.
struct PeReading {
    ByteReader& reader;            // the program's bytes
    std::vector<Section> sections; // the section table, at most MaxSections rows
    FileRange resources{};         // the resource tree: from its start to its section's end
    ProgramVersionFailure failure = ProgramVersionFailure::None; // why reading stopped
    std::string reason;                                          // and the value that stopped it

    bool refuse(ProgramVersionFailure why, std::string text) {
        failure = why;
        reason = std::move(text);
        return false;
    }
};

// How many bytes of the section, from its start, the file holds: what the loader maps of its
// file data, no more than its size in memory.
uint32_t backedSize(const Section& section) {
    return section.virtualSize == 0 ? section.rawSize
                                    : std::min(section.virtualSize, section.rawSize);
}

// The file bytes backing length bytes at rva, all within one section's file data and within
// the file; none when they are not.
std::optional<FileRange> mapRva(const PeReading& pe, uint32_t rva, uint64_t length) {
    for (const Section& section : pe.sections) {
        const uint32_t inFile = backedSize(section);
        if (rva < section.rva) {
            continue;
        }
        const uint64_t into = uint64_t{rva} - section.rva;
        if (into >= inFile || length > inFile - into) {
            continue;
        }
        const uint64_t offset = uint64_t{section.rawOffset} + into;
        if (offset + length > pe.reader.size()) {
            return std::nullopt;
        }
        return FileRange{offset, length};
    }
    return std::nullopt;
}

// The rest of the section from rva on, as mapRva sees it; none when rva lies in no section.
std::optional<FileRange> mapRvaToSectionEnd(const PeReading& pe, uint32_t rva) {
    for (const Section& section : pe.sections) {
        const uint32_t inFile = backedSize(section);
        if (rva >= section.rva && uint64_t{rva} - section.rva < inFile) {
            return mapRva(pe, rva, inFile - (rva - section.rva));
        }
    }
    return std::nullopt;
}

// The DOS and PE headers, the optional header and the section table. Sets pe.sections and the
// resources' RVA.
bool readHeaders(PeReading& pe, uint32_t& resourcesRva) {
    std::array<uint8_t, DosHeaderSize> dos{};
    if (!pe.reader.fetch(0, dos) || readLE16(dos.data() + DosMagicOffset) != DosMagic) {
        return pe.refuse(ProgramVersionFailure::NotProgram, "the file has no DOS header (\"MZ\")");
    }
    const uint32_t peOffset = readLE32(dos.data() + PeOffsetField);
    std::array<uint8_t, FileHeaderSize> header{};
    if (!pe.reader.fetch(peOffset, header) || readLE32(header.data()) != PeSignature) {
        return pe.refuse(ProgramVersionFailure::NotProgram,
                         "no PE signature at " + hex(peOffset) +
                             ", the offset the DOS header gives (a DOS or 16-bit program)");
    }
    const uint16_t sectionCount = readLE16(header.data() + SectionCountOffset);
    const uint16_t optionalSize = readLE16(header.data() + OptionalHeaderSizeOffset);
    if (sectionCount > MaxSections) {
        return pe.refuse(ProgramVersionFailure::Damaged,
                         "the file header gives " + std::to_string(sectionCount) +
                             " sections, more than " + std::to_string(MaxSections));
    }

    const uint64_t optionalOffset = uint64_t{peOffset} + FileHeaderSize;
    std::array<uint8_t, OptionalHeaderRead> optional{};
    const size_t optionalRead = std::min<size_t>(optionalSize, optional.size());
    if (!pe.reader.fetch(optionalOffset, std::span(optional).first(optionalRead))) {
        return pe.refuse(ProgramVersionFailure::Damaged,
                         "the optional header (" + std::to_string(optionalSize) + " bytes at " +
                             hex(optionalOffset) + ") runs past the end of the file");
    }
    const uint16_t magic =
        optionalRead >= 2 ? readLE16(optional.data() + OptionalMagicOffset) : uint16_t{0};
    if (magic != Pe32Magic && magic != Pe32PlusMagic) {
        return pe.refuse(ProgramVersionFailure::Damaged,
                         "the optional header's magic is " + hex(magic) +
                             ", neither 0x10B (PE32) nor 0x20B (PE32+)");
    }
    const bool wide = magic == Pe32PlusMagic;
    const size_t countOffset = wide ? Pe32PlusDirectoryCountOffset : Pe32DirectoryCountOffset;
    const size_t directoriesOffset = wide ? Pe32PlusDirectoriesOffset : Pe32DirectoriesOffset;
    const size_t resourceEntry = directoriesOffset + ResourceDirectoryIndex * DataDirectorySize;
    if (optionalRead < countOffset + 4) {
        return pe.refuse(ProgramVersionFailure::Damaged,
                         "the optional header's size is " + std::to_string(optionalSize) +
                             " bytes, too small to hold its data directories' count");
    }
    const uint32_t directoryCount = readLE32(optional.data() + countOffset);
    if (directoryCount <= ResourceDirectoryIndex) {
        resourcesRva = 0;
    } else if (optionalRead < resourceEntry + DataDirectorySize) {
        return pe.refuse(ProgramVersionFailure::Damaged,
                         "the optional header's size is " + std::to_string(optionalSize) +
                             " bytes, too small for the " + std::to_string(directoryCount) +
                             " data directories it lists");
    } else {
        resourcesRva = readLE32(optional.data() + resourceEntry);
    }

    const uint64_t tableOffset = optionalOffset + optionalSize;
    pe.sections.reserve(sectionCount);
    for (uint16_t i = 0; i < sectionCount; ++i) {
        std::array<uint8_t, SectionRowSize> row{};
        if (!pe.reader.fetch(tableOffset + uint64_t{i} * SectionRowSize, row)) {
            return pe.refuse(ProgramVersionFailure::Damaged,
                             "the section table (" + std::to_string(sectionCount) + " rows at " +
                                 hex(tableOffset) + ") runs past the end of the file");
        }
        pe.sections.push_back({readLE32(row.data() + SectionRvaOffset),
                               readLE32(row.data() + SectionVirtualSizeOffset),
                               readLE32(row.data() + SectionRawSizeOffset),
                               readLE32(row.data() + SectionRawOffsetOffset)});
    }
    return true;
}

// One entry of a resource directory.
struct DirectoryEntry {
    uint32_t name;   // the id, or with the top bit the offset of a name
    uint32_t target; // the offset it leads to, with SubdirectoryBit for a directory
};

// Looks in the directory at offset (from the start of the resources) for the entry whose id
// is wanted, or for its first entry when wanted is none; found is none when there is no such
// entry. False, pe saying why, when the directory is damaged.
bool findEntry(PeReading& pe, uint64_t offset, std::optional<uint32_t> wanted, const char* level,
               std::optional<DirectoryEntry>& found) {
    found.reset();
    const std::string directoryName = std::string("the ") + level + " directory at " + hex(offset);
    std::array<uint8_t, DirectorySize> directory{};
    if (offset + DirectorySize > pe.resources.length ||
        !pe.reader.fetch(pe.resources.offset + offset, directory)) {
        return pe.refuse(ProgramVersionFailure::Damaged,
                         directoryName + " lies outside the resource section");
    }
    const uint32_t count = uint32_t{readLE16(directory.data() + NamedCountOffset)} +
                           readLE16(directory.data() + IdCountOffset);
    if (count > MaxDirectoryEntries) {
        return pe.refuse(ProgramVersionFailure::Damaged,
                         directoryName + " lists " + std::to_string(count) +
                             " entries, more than " + std::to_string(MaxDirectoryEntries));
    }
    const uint64_t entries = offset + DirectorySize;
    if (entries + uint64_t{count} * DirectoryEntrySize > pe.resources.length) {
        return pe.refuse(ProgramVersionFailure::Damaged,
                         directoryName + " lists " + std::to_string(count) +
                             " entries, past the end of the resource section");
    }
    for (uint32_t i = 0; i < count; ++i) {
        std::array<uint8_t, DirectoryEntrySize> entry{};
        if (!pe.reader.fetch(pe.resources.offset + entries + uint64_t{i} * DirectoryEntrySize,
                             entry)) {
            return pe.refuse(ProgramVersionFailure::Damaged,
                             "the resource section runs past the end of the file");
        }
        const DirectoryEntry candidate{readLE32(entry.data()), readLE32(entry.data() + 4)};
        if (!wanted || candidate.name == *wanted) {
            found = candidate;
            return true;
        }
    }
    return true;
}

// The file bytes of the version resource's data: type 16, then its first name, then its first
// language. The walk goes down exactly three levels, so a directory that leads back to itself
// or up its own path is met where data should be and refused.
std::optional<FileRange> findVersionData(PeReading& pe) {
    struct Level {
        std::optional<uint32_t> wanted; // the id looked for; none: the first entry
        const char* name;               // the level, as a reason names it
    };
    constexpr Level Levels[] = {
        {VersionResourceType, "type"}, {std::nullopt, "name"}, {std::nullopt, "language"}};
    uint64_t offset = 0;
    for (size_t depth = 0; depth < std::size(Levels); ++depth) {
        const Level& level = Levels[depth];
        std::optional<DirectoryEntry> entry;
        if (!findEntry(pe, offset, level.wanted, level.name, entry)) {
            return std::nullopt;
        }
        if (!entry) {
            pe.refuse(ProgramVersionFailure::NoVersion,
                      depth == 0 ? "the program has no version resource"
                                 : std::string("the version resource's ") + level.name +
                                       " directory is empty");
            return std::nullopt;
        }
        const bool leadsToDirectory = (entry->target & SubdirectoryBit) != 0;
        const bool last = depth + 1 == std::size(Levels);
        if (leadsToDirectory == last) {
            pe.refuse(ProgramVersionFailure::Damaged,
                      std::string("the version resource's ") + level.name + " entry leads to " +
                          (last ? "a fourth directory level" : "data") + ", not to " +
                          (last ? "data" : "a directory"));
            return std::nullopt;
        }
        offset = entry->target & ~SubdirectoryBit;
    }

    std::array<uint8_t, DataEntrySize> dataEntry{};
    if (offset + DataEntrySize > pe.resources.length ||
        !pe.reader.fetch(pe.resources.offset + offset, dataEntry)) {
        pe.refuse(ProgramVersionFailure::Damaged, "the version resource's data entry at " +
                                                      hex(offset) +
                                                      " lies outside the resource section");
        return std::nullopt;
    }
    const uint32_t rva = readLE32(dataEntry.data() + DataRvaOffset);
    const uint32_t size = readLE32(dataEntry.data() + DataSizeOffset);
    const std::optional<FileRange> data = mapRva(pe, rva, size);
    if (!data) {
        pe.refuse(ProgramVersionFailure::Damaged, "the version data (" + std::to_string(size) +
                                                      " bytes at RVA " + hex(rva) +
                                                      ") lies outside the sections' file data");
    }
    return data;
}

VersionNumber versionOf(const uint8_t* words) {
    const uint32_t high = readLE32(words);
    const uint32_t low = readLE32(words + 4);
    return {static_cast<uint16_t>(high >> 16), static_cast<uint16_t>(high),
            static_cast<uint16_t>(low >> 16), static_cast<uint16_t>(low)};
}

bool hasVersionKey(const uint8_t* key) {
    for (size_t i = 0; i <= VersionKey.size(); ++i) {
        const uint16_t wanted = i < VersionKey.size() ? static_cast<uint8_t>(VersionKey[i]) : 0;
        if (readLE16(key + 2 * i) != wanted) {
            return false;
        }
    }
    return true;
}

// The fixed file information of the VS_VERSIONINFO block at data.
std::optional<ProgramVersion> readFixedInfo(PeReading& pe, FileRange data) {
    std::array<uint8_t, VersionBlockRead> block{};
    const size_t head = std::min<uint64_t>(data.length, block.size());
    if (head < BlockKeyEnd || !pe.reader.fetch(data.offset, std::span(block).first(head)) ||
        !hasVersionKey(block.data() + BlockKeyOffset)) {
        pe.refuse(ProgramVersionFailure::Damaged,
                  "the version data (" + std::to_string(data.length) + " bytes at " +
                      hex(data.offset) + ") does not start with the key VS_VERSION_INFO");
        return std::nullopt;
    }
    const uint16_t blockLength = readLE16(block.data() + BlockLengthOffset);
    const uint16_t valueLength = readLE16(block.data() + BlockValueLengthOffset);
    if (valueLength == 0) {
        pe.refuse(ProgramVersionFailure::NoVersion,
                  "the version resource holds no fixed file information");
        return std::nullopt;
    }
    if (valueLength < FixedInfoSize || blockLength < VersionBlockRead || head < VersionBlockRead) {
        pe.refuse(ProgramVersionFailure::Damaged,
                  "the version block's lengths (" + std::to_string(blockLength) + " and value " +
                      std::to_string(valueLength) + ", in " + std::to_string(data.length) +
                      " bytes) leave no room for the fixed file information");
        return std::nullopt;
    }
    const uint8_t* fixed = block.data() + FixedInfoOffset;
    const uint32_t signature = readLE32(fixed + FixedSignatureOffset);
    if (signature != FixedSignature) {
        pe.refuse(ProgramVersionFailure::Damaged, "the fixed file information's signature is " +
                                                      hex(signature) + ", not 0xFEEF04BD");
        return std::nullopt;
    }
    return ProgramVersion{versionOf(fixed + FileVersionOffset),
                          versionOf(fixed + ProductVersionOffset)};
}

ProgramVersionResult readFrom(ByteReader& reader) {
    PeReading pe{reader, {}, {}, ProgramVersionFailure::None, {}};
    ProgramVersionResult result;
    uint32_t resourcesRva = 0;
    std::optional<ProgramVersion> version;
    if (readHeaders(pe, resourcesRva)) {
        if (resourcesRva == 0) {
            pe.refuse(ProgramVersionFailure::NoVersion, "the program has no resources");
        } else if (const std::optional<FileRange> tree = mapRvaToSectionEnd(pe, resourcesRva)) {
            pe.resources = *tree;
            if (const std::optional<FileRange> data = findVersionData(pe)) {
                version = readFixedInfo(pe, *data);
            }
        } else {
            pe.refuse(ProgramVersionFailure::Damaged, "the resources' RVA " + hex(resourcesRva) +
                                                          " lies outside the sections' file data");
        }
    }
    if (version) {
        result.version = version;
    } else {
        result.failure = pe.failure;
        result.reason = std::move(pe.reason);
    }
    return result;
}

ProgramVersionResult unreadable(int error, std::string reason) {
    ProgramVersionResult result;
    result.failure = ProgramVersionFailure::Unreadable;
    result.reason = std::move(reason) + " (errno " + std::to_string(error) + ")";
    result.error = error;
    return result;
}

} // namespace

ProgramVersionResult readProgramVersion(std::span<const uint8_t> program) {
    ByteReader reader(program);
    return readFrom(reader);
}

ProgramVersionResult readProgramVersionFile(const std::string& path) {
    FileReader file;
    if (!file.open(path.c_str(), false)) {
        return unreadable(errno, "the file cannot be opened");
    }
    // The size the reader gives is cut to 32 bits; a byte at the cap tells a larger file.
    uint8_t probe = 0;
    uint32_t got = 0;
    if (!file.readAt(MaxProgramFileSize, &probe, 1, &got)) {
        return unreadable(errno, "the file cannot be read");
    }
    if (got != 0) {
        ProgramVersionResult result;
        result.failure = ProgramVersionFailure::TooLarge;
        result.reason =
            "the file is larger than " + std::to_string(MaxProgramFileSize >> 20) + " MiB";
        return result;
    }
    ByteReader reader(file, file.size32());
    ProgramVersionResult result = readFrom(reader);
    if (reader.readError() != 0) {
        return unreadable(reader.readError(), "reading the file failed");
    }
    return result;
}

} // namespace tolvane
