#pragma once

#include "archive/records.h"
#include "tests/support/archive_builder.h"
#include "tests/support/map_members.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tolvane::test {

// The four members of a map file; an absent one is left out of the archive.
struct MapContents {
    std::optional<std::vector<uint8_t>> preview;       // "war3mapMap.blp"
    std::optional<std::string> triggerStrings;         // "war3map.wts"
    std::optional<std::vector<uint8_t>> info;          // "war3map.w3i"
    std::optional<std::vector<uint8_t>> icons;         // "war3map.mmp"
    std::optional<std::vector<uint8_t>> customPreview; // "war3mapPreview.tga"
    std::optional<std::vector<uint8_t>> mapHeader;     // the bytes in front of the archive
    // Damage done to a member's SectorOffsetTable, or to the archive's tables, before writing.
    std::map<std::string, std::function<void(std::vector<uint32_t>&)>> editOffsets;
    std::function<void(ArchiveImage&)> editImage;
};

// Writes a map file into folder: its members zlib-compressed and encrypted, as maps are.
inline std::filesystem::path writeMap(const std::filesystem::path& folder, const std::string& name,
                                      const MapContents& contents) {
    ArchiveBuilder builder;
    const auto add = [&](const std::string& member, const std::vector<uint8_t>& content) {
        MemberOptions options;
        options.flags = Exists | Compressed | Encrypted;
        options.encode = maskEncoder(0x02);
        if (const auto edit = contents.editOffsets.find(member);
            edit != contents.editOffsets.end()) {
            options.editOffsets = edit->second;
        }
        builder.add(member, content, options);
    };
    if (contents.preview) {
        add("war3mapMap.blp", *contents.preview);
    }
    if (contents.triggerStrings) {
        add("war3map.wts", Bytes(contents.triggerStrings->begin(), contents.triggerStrings->end()));
    }
    if (contents.info) {
        add("war3map.w3i", *contents.info);
    }
    if (contents.icons) {
        add("war3map.mmp", *contents.icons);
    }
    if (contents.customPreview) {
        add("war3mapPreview.tga", *contents.customPreview);
    }
    add("war3map.j", Bytes(100, 'j'));
    ArchiveImage image = builder.image();
    if (contents.mapHeader) {
        image.prefix = *contents.mapHeader;
    }
    if (contents.editImage) {
        contents.editImage(image);
    }
    return writeArchiveFile(folder, name, image.bytes());
}

// Writes the members of contents as the folder map folder/name (its header and damage left out),
// each under its name as a file, and "war3map.j" beside them as writeMap adds it.
inline std::filesystem::path writeFolderMap(const std::filesystem::path& folder,
                                            const std::string& name, const MapContents& contents) {
    const std::filesystem::path map = folder / name;
    std::filesystem::create_directories(map);
    const auto add = [&](const char* member, const auto& content) {
        std::ofstream(map / member, std::ios::binary)
            .write(reinterpret_cast<const char*>(content.data()),
                   static_cast<std::streamsize>(content.size()));
    };
    if (contents.preview) {
        add("war3mapMap.blp", *contents.preview);
    }
    if (contents.triggerStrings) {
        add("war3map.wts", *contents.triggerStrings);
    }
    if (contents.info) {
        add("war3map.w3i", *contents.info);
    }
    if (contents.icons) {
        add("war3map.mmp", *contents.icons);
    }
    if (contents.customPreview) {
        add("war3mapPreview.tga", *contents.customPreview);
    }
    add("war3map.j", std::string(100, 'j'));
    return map;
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
