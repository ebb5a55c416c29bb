#pragma once

#include "archive/records.h"
#include "tests/support/archive_builder.h"
#include "tests/support/map_members.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tolvane::test {

// The four members of a map file; an absent one is left out of the archive.
struct MapContents {
    std::optional<std::vector<uint8_t>> preview; // "war3mapMap.blp"
    std::optional<std::string> triggerStrings;   // "war3map.wts"
    std::optional<std::vector<uint8_t>> info;    // "war3map.w3i"
    std::optional<std::vector<uint8_t>> icons;   // "war3map.mmp"
};

// Writes a map file into folder: its members zlib-compressed and encrypted, as maps are.
inline std::filesystem::path writeMap(const std::filesystem::path& folder, const std::string& name,
                                      const MapContents& contents) {
    ArchiveBuilder builder;
    MemberOptions options;
    options.flags = Exists | Compressed | Encrypted;
    options.encode = maskEncoder(0x02);
    if (contents.preview) {
        builder.add("war3mapMap.blp", *contents.preview, options);
    }
    if (contents.triggerStrings) {
        builder.add("war3map.wts",
                    Bytes(contents.triggerStrings->begin(), contents.triggerStrings->end()),
                    options);
    }
    if (contents.info) {
        builder.add("war3map.w3i", *contents.info, options);
    }
    if (contents.icons) {
        builder.add("war3map.mmp", *contents.icons, options);
    }
    builder.add("war3map.j", Bytes(100, 'j'), options);
    return writeArchiveFile(folder, name, builder.bytes());
}

// A map named by trigger strings, as the editor saves it.
inline MapContents sampleMap(const std::string& name, const std::string& author = "Me") {
    MapContents map;
    map.triggerStrings = buildWts({{1, name}, {2, author}, {3, "A map\r\nfor tests"}, {4, "1-2"}},
                                  WtsLayout{"\r\n", true, true});
    map.info = buildW3i(28, {"TRIGSTR_001", "TRIGSTR_002", "TRIGSTR_003", "TRIGSTR_004",
                             "Loading text", "Title", "Subtitle"});
    return map;
}

} // namespace tolvane::test
