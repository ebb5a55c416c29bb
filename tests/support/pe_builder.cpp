#include "tests/support/pe_builder.h"

#include <initializer_list>
#include <string_view>
#include <utility>

namespace tolvane::test {
namespace {

constexpr size_t PeOffset = 0x80;
constexpr size_t HeadersSize = 0x400;
constexpr size_t FileAlignment = 0x200;
constexpr uint32_t SectionAlignment = 0x1000;
constexpr uint32_t TextRva = 0x1000;
constexpr uint32_t ResourcesRva = 0x2000;
constexpr size_t TextOffset = HeadersSize;
constexpr size_t ResourcesOffset = TextOffset + FileAlignment;

// The resource section's parts, offsets from its start.
constexpr size_t TypeDirectory = 0x00;    // 16 + 3 entries
constexpr size_t SharedNames = 0x28;      // the named and icon types' name directory
constexpr size_t SharedLanguages = 0x40;  // its language directory
constexpr size_t VersionNames = 0x58;     // the version resource's name directory
constexpr size_t VersionLanguages = 0x70; // its language directory
constexpr size_t SharedData = 0x88;       // the data entry of the other two types
constexpr size_t VersionData = 0x98;      // the version resource's data entry
constexpr size_t TypeName = 0xA8;         // the named type's name, counted UTF-16
constexpr size_t SharedBytes = 0xB8;      // the other two types' data, 8 bytes
constexpr size_t VersionBlock = 0xC0;     // the VS_VERSIONINFO block
constexpr size_t VersionBlockSize = 92;
constexpr size_t ResourcesSize = VersionBlock + VersionBlockSize;

constexpr uint32_t Subdirectory = 0x80000000;
constexpr uint32_t NamedEntry = 0x80000000;

size_t alignedUp(size_t value, size_t alignment) {
    return (value + alignment - 1) / alignment * alignment;
}

void putText(std::vector<uint8_t>& bytes, size_t offset, std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        bytes[offset + i] = static_cast<uint8_t>(text[i]);
    }
}

// A directory with its entries (name or id, then target), named entries first.
void putDirectory(std::vector<uint8_t>& bytes, size_t offset, uint16_t namedCount,
                  std::initializer_list<std::pair<uint32_t, uint32_t>> entries) {
    putLE16(bytes, offset + 12, namedCount);
    putLE16(bytes, offset + 14, static_cast<uint16_t>(entries.size() - namedCount));
    size_t entry = offset + 16;
    for (const auto& [name, target] : entries) {
        putLE32(bytes, entry, name);
        putLE32(bytes, entry + 4, target);
        entry += 8;
    }
}

void putVersionBlock(std::vector<uint8_t>& bytes, size_t offset, const PeOptions& options) {
    constexpr std::string_view Key = "VS_VERSION_INFO";
    putLE16(bytes, offset, VersionBlockSize);
    putLE16(bytes, offset + 2, 52); // the fixed file information
    putLE16(bytes, offset + 4, 0);  // binary
    for (size_t i = 0; i < Key.size(); ++i) {
        putLE16(bytes, offset + 6 + 2 * i, static_cast<uint8_t>(Key[i]));
    }
    const size_t fixed = offset + 40; // after the key's terminator and two bytes of padding
    const auto word = [](uint16_t high, uint16_t low) { return uint32_t{high} << 16 | low; };
    putLE32(bytes, fixed, 0xFEEF04BD);
    putLE32(bytes, fixed + 4, 0x00010000); // the structure's version
    putLE32(bytes, fixed + 8, word(options.fileVersion[0], options.fileVersion[1]));
    putLE32(bytes, fixed + 12, word(options.fileVersion[2], options.fileVersion[3]));
    putLE32(bytes, fixed + 16, word(options.productVersion[0], options.productVersion[1]));
    putLE32(bytes, fixed + 20, word(options.productVersion[2], options.productVersion[3]));
    putLE32(bytes, fixed + 24, 0x3F);    // the flags' mask
    putLE32(bytes, fixed + 32, 0x40004); // Windows NT, 32-bit API
    putLE32(bytes, fixed + 36, 1);       // an application
}

void putResources(std::vector<uint8_t>& bytes, const PeOptions& options) {
    const size_t base = ResourcesOffset;
    putDirectory(bytes, base + TypeDirectory, 1,
                 {{NamedEntry | TypeName, Subdirectory | SharedNames},
                  {3, Subdirectory | SharedNames},
                  {16, Subdirectory | VersionNames}});
    putDirectory(bytes, base + SharedNames, 0, {{1, Subdirectory | SharedLanguages}});
    putDirectory(bytes, base + SharedLanguages, 0, {{0x409, SharedData}});
    putDirectory(bytes, base + VersionNames, 0, {{1, Subdirectory | VersionLanguages}});
    putDirectory(bytes, base + VersionLanguages, 0, {{0x409, VersionData}});
    putLE32(bytes, base + SharedData, ResourcesRva + SharedBytes);
    putLE32(bytes, base + SharedData + 4, 8);
    putLE32(bytes, base + VersionData, ResourcesRva + VersionBlock);
    putLE32(bytes, base + VersionData + 4, VersionBlockSize);
    constexpr std::string_view Name = "MYTYPE";
    putLE16(bytes, base + TypeName, static_cast<uint16_t>(Name.size()));
    for (size_t i = 0; i < Name.size(); ++i) {
        putLE16(bytes, base + TypeName + 2 + 2 * i, static_cast<uint8_t>(Name[i]));
    }
    putText(bytes, base + SharedBytes, "SHARED!");
    putVersionBlock(bytes, base + VersionBlock, options);
}

} // namespace

void putLE16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value) {
    bytes.at(offset) = static_cast<uint8_t>(value);
    bytes.at(offset + 1) = static_cast<uint8_t>(value >> 8);
}

void putLE32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
    putLE16(bytes, offset, static_cast<uint16_t>(value));
    putLE16(bytes, offset + 2, static_cast<uint16_t>(value >> 16));
}

PeImage buildPe(const PeOptions& options) {
    const size_t resourcesRaw = alignedUp(ResourcesSize, FileAlignment);
    std::vector<uint8_t> bytes(ResourcesOffset + resourcesRaw, 0);

    putText(bytes, 0, "MZ");
    putLE32(bytes, 0x3C, PeOffset);
    putText(bytes, 0x4E, "This program cannot be run in DOS mode.\r\r\n$");

    putText(bytes, PeOffset, std::string_view("PE\0\0", 4));
    const size_t fileHeader = PeOffset + 4;
    const uint16_t optionalSize = options.wide ? 240 : 224;
    putLE16(bytes, fileHeader, options.wide ? 0x8664 : 0x14C); // x86-64 or i386
    putLE16(bytes, fileHeader + 2, 2);                         // sections
    putLE16(bytes, fileHeader + 16, optionalSize);
    putLE16(bytes, fileHeader + 18, options.wide ? 0x22 : 0x102); // executable, large or 32-bit

    const size_t optional = fileHeader + 20;
    putLE16(bytes, optional, options.wide ? 0x20B : 0x10B);
    putLE32(bytes, optional + 16, TextRva); // the entry point
    putLE32(bytes, optional + 32, SectionAlignment);
    putLE32(bytes, optional + 36, FileAlignment);
    putLE32(bytes, optional + 56, ResourcesRva + SectionAlignment); // the image's size
    putLE32(bytes, optional + 60, HeadersSize);
    putLE16(bytes, optional + 68, 2); // a Windows GUI program
    const size_t directories = optional + (options.wide ? 112 : 96);
    putLE32(bytes, directories - 4, 16); // the count of data directories
    putLE32(bytes, directories + 2 * 8, ResourcesRva);
    putLE32(bytes, directories + 2 * 8 + 4, ResourcesSize);

    const size_t table = optional + optionalSize;
    const auto putSection = [&](size_t row, std::string_view name, uint32_t virtualSize,
                                uint32_t rva, uint32_t rawSize, uint32_t rawOffset) {
        putText(bytes, row, name);
        putLE32(bytes, row + 8, virtualSize);
        putLE32(bytes, row + 12, rva);
        putLE32(bytes, row + 16, rawSize);
        putLE32(bytes, row + 20, rawOffset);
    };
    putSection(table, ".text", 0x10, TextRva, FileAlignment, TextOffset);
    putSection(table + 40, ".rsrc", ResourcesSize, ResourcesRva, resourcesRaw, ResourcesOffset);

    for (size_t i = 0; i < FileAlignment; ++i) {
        bytes[TextOffset + i] = 0xCC;
    }
    putResources(bytes, options);

    return PeImage{std::move(bytes),
                   PeOffset,
                   optional,
                   table,
                   ResourcesOffset,
                   ResourcesRva,
                   ResourcesOffset + TypeDirectory + 16,
                   ResourcesOffset + VersionNames,
                   ResourcesOffset + VersionLanguages,
                   ResourcesOffset + VersionData,
                   ResourcesOffset + VersionBlock};
}

} // namespace tolvane::test
