// Input: the content of an old settings file found in the folder a program starts from. What
// the import takes of it holds only the start folder and the maps' comments, each with the
// value the old file gives it, and importing that again changes nothing.

#include "fuzz/fuzz_input.h"
#include "platform/ascii_case.h"
#include "platform/profile.h"
#include "platform/settings_file.h"

#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr size_t MaxInput = 1u << 16;
// How many of the imported values are looked up again in both files (each lookup reads every
// line, so all of them would make a long input slow).
constexpr size_t MostValuesCompared = 64;

void fuzzOne(tolvane::fuzz::InputReader& input) {
    using tolvane::NameMatch;
    using tolvane::fuzz::require;
    const std::string_view old = input.asText(input.rest());
    const std::string imported = tolvane::importedSettings(old);
    require(tolvane::importedSettings(imported) == imported, "an import keeps what it imported");

    tolvane::ProfileEdit before;
    before.loadText(old, {});
    tolvane::ProfileEdit after;
    after.loadText(imported, {});
    size_t compared = 0;
    after.forEachValue([&](const std::string& section, const std::string& key, std::string) {
        const bool startFolder =
            tolvane::equalIgnoringAsciiCase(section, tolvane::SettingsSection) &&
            tolvane::equalIgnoringAsciiCase(key, tolvane::StartFolderKey);
        require(startFolder || section.starts_with('/'),
                "only the start folder and the comments are imported");
        if (compared++ < MostValuesCompared) {
            const NameMatch match = startFolder ? NameMatch::IgnoreAsciiCase : NameMatch::Exact;
            const std::optional<std::string> first = after.value(section, key, match);
            require(first && before.value(section, key, match) == first,
                    "an imported key reads as it did in the old file");
        }
    });
    for (const char* key : {"GameLauncher1", "GameArgument1"}) {
        require(!after.value(tolvane::SettingsSection, key, NameMatch::IgnoreAsciiCase),
                "no launcher or argument is imported");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return tolvane::fuzz::runTarget(data, size, MaxInput, fuzzOne);
}
