#include "tests/support/folder_map.h"

#include "archive/archive.h"
#include "archive/listfile.h"

#include <fstream>
#include <optional>

namespace tolvane::test {
namespace {

// The whole bytes of a member, through the archive's own reader.
std::optional<std::vector<uint8_t>> memberBytes(Archive& archive, const std::string& name) {
    const OpenedMember file(archive, name.c_str());
    if (!file) {
        return std::nullopt;
    }
    std::vector<uint8_t> bytes(getFileSize(file.get(), nullptr));
    uint32_t got = 0;
    if (!bytes.empty() &&
        (!readFile(file.get(), bytes.data(), static_cast<uint32_t>(bytes.size()), &got, nullptr) ||
         got != bytes.size())) {
        return std::nullopt;
    }
    return bytes;
}

} // namespace

std::vector<std::string> unpackToFolderMap(const std::filesystem::path& archivePath,
                                           const std::filesystem::path& folder) {
    const OpenedArchive archive(archivePath.c_str());
    if (!archive) {
        return {};
    }
    const std::optional<std::vector<uint8_t>> listfile = memberBytes(*archive, "(listfile)");
    if (!listfile) {
        return {};
    }
    std::vector<std::string> written;
    for (const std::string& name : listfileNames(*listfile)) {
        const std::optional<std::vector<uint8_t>> bytes = memberBytes(*archive, name);
        if (!bytes) {
            continue;
        }
        std::string relative = name;
        for (char& c : relative) {
            c = c == '\\' ? '/' : c;
        }
        const std::filesystem::path path = folder / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes->data()),
                   static_cast<std::streamsize>(bytes->size()));
        written.push_back(name);
    }
    return written;
}

} // namespace tolvane::test
