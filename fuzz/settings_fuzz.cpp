// Input: a capacity byte, three 16-bit lengths, the section, key and value they measure, then
// the settings file's content (the rest). The file is read, the key written and read back, then
// removed and read back, in a scratch folder of the process; every file is gone afterwards.

#include "fuzz/fuzz_input.h"
#include "platform/profile.h"

#include <string>
#include <string_view>

namespace {

constexpr size_t MaxInput = 1u << 16;
constexpr size_t WholeValue = size_t{1} << 20; // a capacity no value of the input reaches
constexpr std::string_view Absent = "\x01 absent \x01";

// One input, once the entry has taken it.
void fuzzOne(tolvane::fuzz::InputReader& input) {
    using tolvane::getProfileString;
    using tolvane::writeProfileString;
    using tolvane::fuzz::require;
    static const tolvane::fuzz::ScratchFolder folder;
    const size_t capacity = input.byte();
    const uint16_t sectionLength = input.le16();
    const uint16_t keyLength = input.le16();
    const uint16_t valueLength = input.le16();
    const std::string_view section = input.text(sectionLength);
    const std::string_view key = input.text(keyLength);
    const std::string_view value = input.text(valueLength);
    const std::string path = folder.write("Tolvane.ini", input.rest());

    const std::string before = getProfileString(section, key, Absent, capacity, path);
    require(before.size() < capacity || (capacity == 0 && before.empty()),
            "a value read is cut to its buffer");

    if (writeProfileString(section, key, value, path)) {
        require(getProfileString(section, key, Absent, WholeValue, path) == value,
                "a value written reads back unchanged");
        require(writeProfileString(section, key, std::nullopt, path),
                "a key written can be removed");
        require(getProfileString(section, key, Absent, WholeValue, path) == Absent,
                "a removed key reads as absent");
    }
    folder.empty();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return tolvane::fuzz::runTarget(data, size, MaxInput, fuzzOne);
}
