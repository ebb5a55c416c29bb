// The input is an archive file. It is opened, then every member of a small dictionary (the
// four map members, "(listfile)", "(attributes)") and every name its "(listfile)" holds is
// opened and read whole, once in one request as the map readers do and once in small requests
// that end inside sectors (members up to 64 KiB); when both reads succeed they must give the
// same bytes. A member read whole is then read again from a third of its length on, through
// the position record, and described as `ls -l` describes it.

#include "archive/archive.h"
#include "archive/file_read.h"
#include "archive/listfile.h"
#include "fuzz/fuzz_input.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace tolvane;
using tolvane::fuzz::require;

constexpr size_t MaxInput = 1u << 20;        // the largest real map of the seeds is under 1 MiB
constexpr uint32_t MaxMemberSize = 1u << 22; // larger members are opened but not read
constexpr size_t MaxListedNames = 16;
constexpr uint32_t SmallRequest = 700;          // ends inside sectors of every size
constexpr uint32_t MaxPiecewiseSize = 1u << 16; // larger members are read whole only
constexpr uint32_t PositionedRequest = 5000;    // spans two sectors of the usual 4 KiB

constexpr std::array<const char*, 6> Dictionary = {
    "war3mapMap.blp", "war3map.wts", "war3map.w3i", "war3map.mmp", "(listfile)", "(attributes)",
};

// The member's bytes read with requests of `request` bytes, or none when a read fails or the
// member cannot be opened or is too large to read.
std::optional<std::vector<uint8_t>> readMember(const char* name, uint32_t request) {
    ArchiveFile* file = nullptr;
    if (!openFile(name, &file)) {
        return std::nullopt;
    }
    uint32_t high = 1;
    const uint32_t size = getFileSize(file, &high);
    require(high == 0, "getFileSize clears the high word");
    std::optional<std::vector<uint8_t>> content;
    if (size <= MaxMemberSize) {
        std::vector<uint8_t> bytes(size);
        uint32_t position = 0;
        bool succeeded = true;
        while (succeeded && position < size) {
            const uint32_t asked = std::min(request, size - position);
            uint32_t got = 0;
            succeeded = readFile(file, bytes.data() + position, asked, &got, nullptr);
            require(got <= asked, "readFile delivers no more than asked");
            require(!succeeded || got == asked, "a successful read delivers what is left");
            position += got;
        }
        if (succeeded) {
            content = std::move(bytes);
        }
    }
    require(closeFile(file), "an open file closes");
    return content;
}

// Reads from offset on through the position record, then describes the member; when the
// read succeeds it must give the member's bytes from offset on.
void readAtOffset(const char* name, const std::vector<uint8_t>& whole, uint32_t offset) {
    ArchiveFile* file = nullptr;
    require(openFile(name, &file), "a member read once opens again");
    const auto size = static_cast<uint32_t>(whole.size());
    const uint32_t count = std::min(PositionedRequest, size - offset);
    std::vector<uint8_t> bytes(count);
    Overlapped position;
    position.offset = offset;
    uint32_t got = 0;
    if (readFile(file, bytes.data(), count, &got, &position)) {
        require(got == count && position.internalHigh == count, "a positioned read is whole");
        require(std::equal(bytes.begin(), bytes.end(), whole.begin() + offset),
                "a positioned read gives the member's bytes from its offset");
    }
    MemberDescription description;
    describeMember(*file, &description);
    require(description.fileSize == size, "the description gives the member's size");
    require(closeFile(file), "an open file closes");
}

void readTwice(const char* name) {
    const std::optional<std::vector<uint8_t>> whole = readMember(name, 0xFFFFFFFF);
    if (whole && whole->size() <= MaxPiecewiseSize) {
        const std::optional<std::vector<uint8_t>> pieces = readMember(name, SmallRequest);
        require(!pieces || *whole == *pieces, "whole and piecewise reads agree");
    }
    if (whole && !whole->empty()) {
        readAtOffset(name, *whole, static_cast<uint32_t>(whole->size() / 3));
    }
}

// One input, once the entry has taken it.
void fuzzOne(tolvane::fuzz::InputReader& input) {
    static const tolvane::fuzz::ScratchFolder folder;
    const std::string path = folder.write("input.w3x", input.rest());
    Archive* archive = nullptr;
    if (!openArchive(path.c_str(), 0, 0, &archive)) {
        return;
    }
    std::vector<std::string> names(Dictionary.begin(), Dictionary.end());
    if (const std::optional<std::vector<uint8_t>> listfile = readMember("(listfile)", 0xFFFFFFFF)) {
        std::vector<std::string> listed = listfileNames(*listfile);
        listed.resize(std::min(listed.size(), MaxListedNames));
        names.insert(names.end(), listed.begin(), listed.end());
    }
    for (const std::string& name : names) {
        readTwice(name.c_str());
    }
    require(closeArchive(archive), "an open archive closes");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return tolvane::fuzz::runTarget(data, size, MaxInput, fuzzOne);
}
