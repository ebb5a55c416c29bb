#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tolvane {

struct Archive;

// The largest member the map readers take; a larger one is treated as damaged.
inline constexpr uint32_t MaxMemberSize = 64u << 20;

// One member file read whole from an open archive.
struct MemberBlock {
    std::vector<uint8_t> bytes; // zero-filled, the member's size plus the spare zeros asked for
    uint32_t count = 0;         // bytes the read delivered
    bool readSucceeded = false; // what readFile reported
    size_t spareZeros = 0;      // zero bytes after the member's size

    // The read succeeded and delivered the member's whole size.
    bool whole() const { return readSucceeded && count + spareZeros == bytes.size(); }
};

// How a member fared.
enum class MemberState {
    Absent,    // no such member
    Unreached, // not found, but its search went through hash-table slots past the end of the
               // file: the file may be cut short before it
    Damaged,   // there, but not readable whole: its entry unusable, larger than MaxMemberSize,
               // or its read failing or coming back short
    Cut,       // there, but its block entry or its data lie past the end of the file
    Refused,   // in a folder map, not read: reached through a symbolic link, named with a "..",
               // "." or empty step, or a special file (see readMember(const MapSource&, ...))
    Whole,     // read whole
};

// What is wrong with a member of a map.
enum class MemberFault {
    Missing,     // absent, where it is expected (only "war3map.w3i" is)
    Empty,       // read whole, but 0 bytes long where something must be shown ("war3map.w3i", a
                 // picture)
    Undecodable, // a picture read whole that is no picture of its kind: it does not decode
    Unreadable,  // it cannot be read whole: its entry is unusable, it is too large, or its read
                 // fails or comes back short; or, in a folder map, it is not read (Refused)
    Cut,         // the archive file ends before it: its entry or data lie past the end, or (for
                 // "war3map.w3i", which must be there) the hash table that would find it does
};

// Opens the member name of archive (the other open archives are not looked into), reads it whole
// into a zero-filled block of its size plus spareZeros bytes, and closes it. No value when the
// member cannot be opened or is larger than MaxMemberSize. A read that fails leaves the block
// zero-filled past what it delivered. *state, when given, receives how the member fared.
std::optional<MemberBlock> readMember(Archive& archive, const char* name, size_t spareZeros,
                                      MemberState* state = nullptr);

} // namespace tolvane
