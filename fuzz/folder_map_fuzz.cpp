// Input: the members of a folder map (see fuzz/folder_map.h), laid out as files, folders and
// links in a folder "map.w3x", then read as the window reads a map and walked as the catalogue
// does. Properties: the folder opens as a map exactly when it is a folder map, in its form; no
// link is ever read (a link under a member's name is that member's problem); the walk hands
// over only regular files.

#include "fuzz/folder_map.h"
#include "fuzz/fuzz_input.h"
#include "mapinfo/map_source.h"
#include "mapinfo/member_names.h"
#include "mapinfo/summary.h"

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using tolvane::fuzz::FolderEntryKind;
using tolvane::fuzz::require;

constexpr size_t MaxInput = 1u << 20;

// Lays the input's entries out in folder; answers the names that are links.
std::set<std::string> layOut(tolvane::fuzz::InputReader& input, const fs::path& folder,
                             const fs::path& outside) {
    std::set<std::string> links;
    std::error_code error;
    fs::create_directories(folder / "war3mapImported", error);
    for (size_t i = 0; i < tolvane::fuzz::MaxFolderMapEntries; ++i) {
        const uint8_t entry = input.byte();
        const std::span<const uint8_t> bytes = input.bytes(input.le32());
        const char* name =
            tolvane::fuzz::FolderMapNames[(entry & 0x0F) % tolvane::fuzz::FolderMapNames.size()];
        const fs::path path = folder / name;
        fs::remove_all(path, error);
        links.erase(name);
        switch (static_cast<FolderEntryKind>((entry >> 4) & 0x03)) {
        case FolderEntryKind::File:
            tolvane::fuzz::ScratchFolder::writeAt(path.string(), bytes);
            break;
        case FolderEntryKind::LinkOut:
            tolvane::fuzz::ScratchFolder::writeAt(outside.string(), bytes);
            fs::create_symlink(outside, path, error);
            links.insert(name);
            break;
        case FolderEntryKind::Folder:
            fs::create_directories(path, error);
            break;
        case FolderEntryKind::LinkInside:
            fs::create_symlink("war3map.j", path, error);
            links.insert(name);
            break;
        }
        if (input.rest().empty()) {
            break;
        }
    }
    return links;
}

// One input, once the entry has taken it.
void fuzzOne(tolvane::fuzz::InputReader& input) {
    static const tolvane::fuzz::ScratchFolder scratch;
    static const std::unique_ptr<tolvane::MinimapImage> image =
        std::make_unique<tolvane::MinimapImage>();
    scratch.empty();
    const fs::path folder = scratch.path() / "map.w3x";
    const std::set<std::string> links = layOut(input, folder, scratch.path() / "outside");

    const bool folderMap = tolvane::isFolderMap(folder.string());
    const tolvane::MapSummary summary = tolvane::readMapSummary(folder.c_str(), *image);
    require(summary.opened == folderMap, "a folder opens as a map exactly when it is a folder map");
    if (!folderMap) {
        return;
    }
    require(summary.form == tolvane::MapForm::Folder, "a folder map reads as a folder");
    require(!summary.facts.maxPlayers, "a folder map has no header");
    for (const tolvane::MemberProblem& problem : summary.problems) {
        require(problem.fault != tolvane::MemberFault::Cut, "a folder map is never cut");
    }
    if (links.count(tolvane::InfoMember) != 0) {
        bool said = false;
        for (const tolvane::MemberProblem& problem : summary.problems) {
            said = said || (problem.member == tolvane::InfoMember &&
                            problem.detail == tolvane::OutsideFolderDetail);
        }
        require(said, "an info member that is a link is a problem, never read");
    }
    const tolvane::MapSource source(folder.c_str());
    const auto walk = tolvane::walkFolderMembers(source, [](const tolvane::FolderMemberFile& file) {
        require(S_ISREG(file.info.st_mode), "the walk hands over regular files only");
    });
    require(walk.has_value(), "a small folder map is walked");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return tolvane::fuzz::runTarget(data, size, MaxInput, fuzzOne);
}
