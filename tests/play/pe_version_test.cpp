#include "platform/little_endian.h"
#include "play/pe_version.h"
#include "tests/support/fifo.h"
#include "tests/support/pe_builder.h"
#include "tests/support/test_paths.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace tolvane {

void PrintTo(const VersionNumber& number, std::ostream* out) {
    *out << number.major << '.' << number.minor << '.' << number.build << '.' << number.revision;
}

void PrintTo(const ProgramVersion& version, std::ostream* out) {
    *out << "file ";
    PrintTo(version.file, out);
    *out << ", product ";
    PrintTo(version.product, out);
}

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using test::buildPe;
using test::PeImage;
using test::putLE16;
using test::putLE32;
using Failure = ProgramVersionFailure;

void writeBytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

Bytes readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    Bytes bytes(fs::file_size(path));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

VersionNumber numberOf(const test::VersionParts& parts) {
    return {parts[0], parts[1], parts[2], parts[3]};
}

TEST(ReadingAProgramVersion, BuiltProgramsOfBothWidthsGiveTheirFileAndProductVersions) {
    const test::PeOptions programs[] = {
        {false, {1, 26, 7, 6401}, {1, 27, 3, 65535}},
        {true, {1, 32, 10, 19500}, {2, 0, 3, 22978}},
        {false, {0, 0, 0, 0}, {65535, 65535, 65535, 65535}},
    };
    test::TempDir folder;
    for (const test::PeOptions& options : programs) {
        const ProgramVersion expected{numberOf(options.fileVersion),
                                      numberOf(options.productVersion)};
        const PeImage program = buildPe(options);
        const ProgramVersionResult fromBytes = readProgramVersion(program.bytes);
        EXPECT_EQ(fromBytes.version, expected) << fromBytes.reason;
        EXPECT_EQ(fromBytes.failure, Failure::None);

        const fs::path path = folder.path() / "Game.exe";
        writeBytes(path, program.bytes);
        const ProgramVersionResult fromFile = readProgramVersionFile(path);
        EXPECT_EQ(fromFile.version, expected) << fromFile.reason;
    }
}

struct Damage {
    const char* what;
    std::function<void(PeImage&)> apply;
    Failure failure;
    const char* reasonNames; // a part of the reason, naming the value that was wrong
};

// The version resource's entry in the type directory, and the one entry of the name and
// language directories.
constexpr size_t VersionTypeEntry = 16;
constexpr size_t OnlyEntry = 16;

const Damage Damages[] = {
    {"no MZ", [](PeImage& pe) { pe.bytes[0] = 'X'; }, Failure::NotProgram, "MZ"},
    {"PE offset past the end", [](PeImage& pe) { putLE32(pe.bytes, 0x3C, 0xFFFFFFF0); },
     Failure::NotProgram, "0xFFFFFFF0"},
    {"16-bit program", [](PeImage& pe) { putLE16(pe.bytes, pe.peOffset, 0x454E); },
     Failure::NotProgram, "16-bit"},
    {"97 sections", [](PeImage& pe) { putLE16(pe.bytes, pe.peOffset + 6, 97); }, Failure::Damaged,
     "97 sections"},
    {"ROM optional header", [](PeImage& pe) { putLE16(pe.bytes, pe.optionalHeader, 0x107); },
     Failure::Damaged, "0x107"},
    {"optional header too small for the count",
     [](PeImage& pe) { putLE16(pe.bytes, pe.peOffset + 20, 64); }, Failure::Damaged,
     "size is 64 bytes"},
    {"optional header too small for the resources",
     [](PeImage& pe) { putLE16(pe.bytes, pe.peOffset + 20, 100); }, Failure::Damaged,
     "16 data directories"},
    {"section table past the end", [](PeImage& pe) { putLE16(pe.bytes, pe.peOffset + 20, 0xF000); },
     Failure::Damaged, "section table"},
    {"two data directories", [](PeImage& pe) { putLE32(pe.bytes, pe.optionalHeader + 92, 2); },
     Failure::NoVersion, "no resources"},
    {"no resources", [](PeImage& pe) { putLE32(pe.bytes, pe.optionalHeader + 96 + 16, 0); },
     Failure::NoVersion, "no resources"},
    {"resources in no section",
     [](PeImage& pe) { putLE32(pe.bytes, pe.optionalHeader + 96 + 16, 0x9000); }, Failure::Damaged,
     "RVA 0x9000"},
    {"resource section's data past the end",
     [](PeImage& pe) { putLE32(pe.bytes, pe.sectionTable + 40 + 20, 0x7F0); }, Failure::Damaged,
     "RVA 0x2000"},
    {"resource section's offset wrapping 32 bits",
     [](PeImage& pe) { putLE32(pe.bytes, pe.sectionTable + 40 + 20, 0xFFFFFF00); },
     Failure::Damaged, "RVA 0x2000"},
    {"resource section shorter than its tree",
     [](PeImage& pe) { putLE32(pe.bytes, pe.sectionTable + 40 + 8, 0x20); }, Failure::Damaged,
     "past the end of the resource section"},
    {"huge entry counts",
     [](PeImage& pe) {
         putLE16(pe.bytes, pe.resources + 12, 0xFFFF);
         putLE16(pe.bytes, pe.resources + 14, 0xFFFF);
     },
     Failure::Damaged, "131070 entries, more than 4096"},
    {"counts past the section", [](PeImage& pe) { putLE16(pe.bytes, pe.resources + 14, 4000); },
     Failure::Damaged, "4001 entries, past the end"},
    {"no version type",
     [](PeImage& pe) { putLE32(pe.bytes, pe.typeEntries + VersionTypeEntry, 17); },
     Failure::NoVersion, "no version resource"},
    {"empty name directory", [](PeImage& pe) { putLE16(pe.bytes, pe.nameDirectory + 14, 0); },
     Failure::NoVersion, "name directory is empty"},
    {"name directory past the section",
     [](PeImage& pe) { putLE32(pe.bytes, pe.typeEntries + VersionTypeEntry + 4, 0xFFFFFFF0); },
     Failure::Damaged, "name directory at 0x7FFFFFF0 lies outside"},
    {"version type leading to data",
     [](PeImage& pe) { putLE32(pe.bytes, pe.typeEntries + VersionTypeEntry + 4, 0x58); },
     Failure::Damaged, "type entry leads to data"},
    {"name entry leading back to the type directory",
     [](PeImage& pe) { putLE32(pe.bytes, pe.nameDirectory + OnlyEntry + 4, 0x80000000); },
     Failure::Damaged, "fourth directory level"},
    {"language directory leading to itself",
     [](PeImage& pe) {
         const auto self = static_cast<uint32_t>(pe.languageDirectory - pe.resources);
         putLE32(pe.bytes, pe.languageDirectory + OnlyEntry + 4, 0x80000000 | self);
     },
     Failure::Damaged, "fourth directory level"},
    {"data entry past the section",
     [](PeImage& pe) { putLE32(pe.bytes, pe.languageDirectory + OnlyEntry + 4, 0x1F8); },
     Failure::Damaged, "data entry at 0x1F8"},
    {"version data in no section", [](PeImage& pe) { putLE32(pe.bytes, pe.dataEntry, 0x1200); },
     Failure::Damaged, "RVA 0x1200"},
    {"version data longer than its section",
     [](PeImage& pe) { putLE32(pe.bytes, pe.dataEntry + 4, 0xFFFFFFFF); }, Failure::Damaged,
     "4294967295 bytes"},
    {"version data too short for the key",
     [](PeImage& pe) { putLE32(pe.bytes, pe.dataEntry + 4, 20); }, Failure::Damaged,
     "VS_VERSION_INFO"},
    {"another key", [](PeImage& pe) { pe.bytes[pe.versionBlock + 6] = 'W'; }, Failure::Damaged,
     "VS_VERSION_INFO"},
    {"no fixed information", [](PeImage& pe) { putLE16(pe.bytes, pe.versionBlock + 2, 0); },
     Failure::NoVersion, "no fixed file information"},
    {"fixed information too short", [](PeImage& pe) { putLE16(pe.bytes, pe.versionBlock + 2, 40); },
     Failure::Damaged, "value 40"},
    {"block too short", [](PeImage& pe) { putLE16(pe.bytes, pe.versionBlock, 60); },
     Failure::Damaged, "lengths (60"},
    {"version data too short for the fixed information",
     [](PeImage& pe) { putLE32(pe.bytes, pe.dataEntry + 4, 80); }, Failure::Damaged, "in 80 bytes"},
    {"another signature", [](PeImage& pe) { putLE32(pe.bytes, pe.versionBlock + 40, 0xFEEF04BE); },
     Failure::Damaged, "0xFEEF04BE"},
};

TEST(ReadingAProgramVersion, DamagedProgramsAreRefusedWithTheValueThatWasWrong) {
    for (const Damage& damage : Damages) {
        PeImage program = buildPe();
        damage.apply(program);
        const ProgramVersionResult result = readProgramVersion(program.bytes);
        EXPECT_FALSE(result.version) << damage.what;
        EXPECT_EQ(result.failure, damage.failure) << damage.what << ": " << result.reason;
        EXPECT_NE(result.reason.find(damage.reasonNames), std::string::npos)
            << damage.what << ": " << result.reason;
    }
}

// A cut that leaves the whole version block loses only the resource section's padding.
TEST(ReadingAProgramVersion, EveryCutBeforeTheEndOfTheVersionIsRefused) {
    constexpr size_t VersionBlockSize = 92;
    for (const bool wide : {false, true}) {
        const PeImage program = buildPe({wide, {1, 2, 3, 4}, {5, 6, 7, 8}});
        const size_t needed = program.versionBlock + VersionBlockSize;
        for (size_t length = 0; length < program.bytes.size(); ++length) {
            const Bytes cut(program.bytes.begin(),
                            program.bytes.begin() + static_cast<std::ptrdiff_t>(length));
            const ProgramVersionResult result = readProgramVersion(cut);
            const Failure expected = length < program.peOffset + 24 ? Failure::NotProgram
                                     : length < needed              ? Failure::Damaged
                                                                    : Failure::None;
            ASSERT_EQ(result.failure, expected) << length << " bytes: " << result.reason;
            ASSERT_EQ(result.version.has_value(), length >= needed) << length << " bytes";
        }
    }
}

TEST(ReadingAProgramFile, AFileThatCannotBeReadOrIsTooLargeIsRefused) {
    test::TempDir folder;
    const ProgramVersionResult missing = readProgramVersionFile(folder.path() / "absent.exe");
    EXPECT_EQ(missing.failure, Failure::Unreadable);
    EXPECT_EQ(missing.error, ENOENT);
    EXPECT_EQ(readProgramVersionFile(folder.path()).failure, Failure::Unreadable);

    const fs::path fifo = folder.path() / "game.exe";
    ASSERT_TRUE(test::makeFifo(fifo));
    EXPECT_TRUE(test::returnsWithoutWaitingOn(
        fifo, [&] { EXPECT_EQ(readProgramVersionFile(fifo).failure, Failure::Unreadable); }));

    // Sparse files: the program at their start, zeros up to the cap, and a byte past it.
    const fs::path atCap = folder.path() / "at-cap.exe";
    writeBytes(atCap, buildPe().bytes);
    fs::resize_file(atCap, MaxProgramFileSize);
    EXPECT_TRUE(readProgramVersionFile(atCap).version);
    fs::resize_file(atCap, MaxProgramFileSize + 1);
    EXPECT_EQ(readProgramVersionFile(atCap).failure, Failure::TooLarge);
}

// Where the real Windows programs lie: those of the mingw-w64 zlib build (of both widths,
// installed for the tests) and those of Wine (when it is installed).
const char* const RealProgramFolders[] = {
    "/usr/i686-w64-mingw32/lib",
    "/usr/x86_64-w64-mingw32/lib",
    "/usr/lib/x86_64-linux-gnu/wine/x86_64-windows",
    "/usr/lib/x86_64-linux-gnu/wine/i386-windows",
    "/usr/lib/i386-linux-gnu/wine/i386-windows",
};

// The versions of every fixed file information found by looking for its signature and
// structure version anywhere in the file, at 32-bit boundaries: an answer found without the
// headers, to hold the reader's against.
std::set<std::pair<uint64_t, uint64_t>> scannedVersions(const Bytes& file) {
    std::set<std::pair<uint64_t, uint64_t>> versions;
    for (size_t at = 0; at + 24 <= file.size(); at += 4) {
        const uint8_t* p = file.data() + at;
        if (readLE32(p) == 0xFEEF04BD && readLE32(p + 4) == 0x00010000) {
            versions.emplace(uint64_t{readLE32(p + 8)} << 32 | readLE32(p + 12),
                             uint64_t{readLE32(p + 16)} << 32 | readLE32(p + 20));
        }
    }
    return versions;
}

std::pair<uint64_t, uint64_t> packed(const ProgramVersion& version) {
    const auto word = [](const VersionNumber& n) {
        return uint64_t{n.major} << 48 | uint64_t{n.minor} << 32 | uint64_t{n.build} << 16 |
               n.revision;
    };
    return {word(version.file), word(version.product)};
}

TEST(ReadingARealProgram, TheVersionIsTheFixedInformationTheFileHolds) {
    size_t programs = 0;
    size_t withVersion = 0;
    std::error_code error;
    for (const char* folder : RealProgramFolders) {
        for (const auto& entry : fs::directory_iterator(folder, error)) {
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".exe" && extension != ".dll")) {
                continue;
            }
            const ProgramVersionResult result = readProgramVersionFile(entry.path());
            const auto scanned = scannedVersions(readBytes(entry.path()));
            ++programs;
            if (result.version) {
                ++withVersion;
                EXPECT_TRUE(scanned.count(packed(*result.version)) == 1)
                    << entry.path() << ": " << testing::PrintToString(*result.version);
            } else {
                EXPECT_EQ(result.failure, Failure::NoVersion)
                    << entry.path() << ": " << result.reason;
                EXPECT_TRUE(scanned.empty()) << entry.path() << ": " << result.reason;
            }
            if (entry.path().filename() == "zlib1.dll") {
                ASSERT_TRUE(result.version) << entry.path() << ": " << result.reason;
                EXPECT_EQ(result.version->file.major, 1);
                EXPECT_EQ(result.version->file.minor, 2);
            }
        }
    }
    if (programs == 0) {
        GTEST_SKIP() << "no Windows programs installed (libz-mingw-w64, wine)";
    }
    EXPECT_GT(withVersion, 0u);
    std::printf("%zu real programs read, %zu with a version\n", programs, withVersion);
}

} // namespace
} // namespace tolvane
