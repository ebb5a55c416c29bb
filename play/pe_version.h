#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tolvane {

// The version a Windows program states of itself: the fixed file information of the version
// resource of its PE file, as Windows' own "Properties" window shows it. The game's program
// comes from outside, so every field is checked before it leads anywhere.
//
// Format notes. A PE file starts with the DOS header ("MZ"), whose 32-bit field at 0x3C gives
// the offset of the signature "PE\0\0". The 20-byte file header follows it (the number of
// sections at +6, the size of the optional header at +20 from the signature), then the optional
// header, whose magic tells its width: 0x10B for a 32-bit program (PE32), 0x20B for a 64-bit one
// (PE32+). Its table of data directories (at +96 or +112, their count just before) gives as its
// third entry where the resources lie, as a relative virtual address (RVA: an offset in the
// program once loaded). The section table after the optional header maps RVAs to file offsets:
// each 40-byte row gives a section's RVA and size in memory and its offset and size in the file.
//
// The resources form a tree of three levels, type, name and language, each a 16-byte directory
// (its named entries' count at +12, its numbered ones' at +14) followed by 8-byte entries: an id
// or name, then an offset from the start of the resources, with the top bit set when it leads
// to a directory of the next level. A leaf is a 16-byte data entry whose first field is the
// data's RVA and whose second is its size. The version resource has type 16; its data is a
// VS_VERSIONINFO block: its length, the length of its value, its type, the UTF-16 key
// "VS_VERSION_INFO" with its terminator, padding to a 32-bit boundary, then the 52-byte fixed
// file information, which starts with the signature 0xFEEF04BD and holds the file version and
// the product version each as two 32-bit words (major and minor in the first, build and
// revision in the second, the higher part in the high 16 bits).

// A version of four parts: 1.26.0.6401 has major 1, minor 26, build 0, revision 6401.
struct VersionNumber {
    uint16_t major = 0;
    uint16_t minor = 0;
    uint16_t build = 0;
    uint16_t revision = 0;
    bool operator==(const VersionNumber&) const = default;
};

// The two versions a program's fixed file information gives.
struct ProgramVersion {
    VersionNumber file;    // the program file's own version
    VersionNumber product; // the version of the product it belongs to
    bool operator==(const ProgramVersion&) const = default;
};

// Why a program's version cannot be read.
enum class ProgramVersionFailure {
    None,
    Unreadable, // the file cannot be opened or read (error: errno)
    TooLarge,   // the file is larger than MaxProgramFileSize
    NotProgram, // no DOS header, or no PE header where it points (a DOS or 16-bit program)
    Damaged,    // a header, the section table or the resource tree holds an impossible value
    NoVersion,  // a sound program without resources, version resource or fixed file information
};

// What readProgramVersion found: the version, or the failure and its reason (one English
// sentence naming the value that was wrong, for logs and tests; a caller that shows the failure
// words it itself from failure).
struct ProgramVersionResult {
    std::optional<ProgramVersion> version;
    ProgramVersionFailure failure = ProgramVersionFailure::None;
    std::string reason;
    int error = 0; // errno, for Unreadable
};

// The largest program file readProgramVersionFile reads. The game's programs are a few
// megabytes.
inline constexpr uint64_t MaxProgramFileSize = uint64_t{64} << 20;

// Reads the version of the PE file held in program, 32-bit or 64-bit: the first version
// resource (type 16) of the resource tree, under its first name and first language. Fails,
// saying why, when the bytes are no PE file, when a field leads outside the bytes or outside
// the section it must lie in, when the section table holds more than 96 sections, a resource
// directory more than 4096 entries or the tree more than its three levels (a directory that
// leads back up its own path ends there), and when the program has no fixed file
// information. Never reads outside program.
ProgramVersionResult readProgramVersion(std::span<const uint8_t> program);

// The same for the program file at path, of which it reads only the headers, the resource
// directories on the way and the fixed file information. Fails as readProgramVersion does, and
// also when the file cannot be opened or read (Unreadable; a folder, FIFO or device is refused
// without waiting for it) or is larger than MaxProgramFileSize (TooLarge).
ProgramVersionResult readProgramVersionFile(const std::string& path);

} // namespace tolvane
