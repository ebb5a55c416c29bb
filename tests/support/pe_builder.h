#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tolvane::test {

// The four parts of a version, major first.
using VersionParts = std::array<uint16_t, 4>;

struct PeOptions {
    bool wide = false; // a 64-bit program (PE32+) rather than a 32-bit one (PE32)
    VersionParts fileVersion = {1, 26, 7, 6401};
    VersionParts productVersion = {1, 27, 3, 65535};
};

// A small Windows program as a linker lays it out, without code: the DOS header, the PE
// headers of either width, a ".text" section of filler and a ".rsrc" section at another RVA
// than its file offset. Its resource tree holds, in this order, a named type, an icon type (3)
// and the version resource (type 16, name 1, language 0x409), the first two sharing one name
// directory; the version data is a VS_VERSIONINFO block with the options' versions.
//
// The offsets of the parts come with it, so that a test can damage one field: the
// directories' and the data entries' offsets are file offsets.
struct PeImage {
    std::vector<uint8_t> bytes;
    size_t peOffset;          // the "PE\0\0" signature (the DOS header's field at 0x3C)
    size_t optionalHeader;    // the optional header
    size_t sectionTable;      // the section table: ".text", then ".rsrc"
    size_t resources;         // the start of ".rsrc": the type directory
    uint32_t resourcesRva;    // the RVA of ".rsrc"
    size_t typeEntries;       // the type directory's entries: named, icon, version
    size_t nameDirectory;     // the version resource's name directory
    size_t languageDirectory; // its language directory
    size_t dataEntry;         // the version resource's data entry
    size_t versionBlock;      // the VS_VERSIONINFO block
};

PeImage buildPe(const PeOptions& options = {});

// Little-endian stores into a built file, for damaging one field.
void putLE16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value);
void putLE32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value);

} // namespace tolvane::test
