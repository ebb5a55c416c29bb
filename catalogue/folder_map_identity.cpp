#include "catalogue/folder_map_identity.h"

#include "mapinfo/map_source.h"
#include "platform/filesystem.h"

#include <array>
#include <cstdio>
#include <memory>
#include <xxhash.h>

namespace tolvane {
namespace {

constexpr size_t ReadPiece = 256 * 1024;

struct StateDeleter {
    void operator()(XXH3_state_t* state) const { XXH3_freeState(state); }
};

// Hashes the bytes of descriptor up to its end; false when a read fails or fewer than size
// bytes come.
bool hashFile(XXH3_state_t* state, int descriptor, uint64_t size) {
    thread_local const auto piece = std::make_unique_for_overwrite<std::array<char, ReadPiece>>();
    uint64_t total = 0;
    for (;;) {
        size_t got = 0;
        if (!readAll(descriptor, piece->data(), piece->size(), got)) {
            return false;
        }
        XXH3_128bits_update(state, piece->data(), got);
        total += got;
        if (got < piece->size()) {
            return total == size;
        }
    }
}

} // namespace

std::optional<Catalogue::FileStamp> folderMapStamp(const std::string& path) {
    const MapSource source(path.c_str());
    const tl::expected<FolderWalk, std::string> walk =
        walkFolderMembers(source, [](const FolderMemberFile&) {});
    if (!walk) {
        return std::nullopt;
    }
    return Catalogue::FileStamp{static_cast<int64_t>(walk->bytes), walk->latestChangeNs, true, {}};
}

std::optional<std::string> folderMapHash(const std::string& path) {
    const MapSource source(path.c_str());
    const std::unique_ptr<XXH3_state_t, StateDeleter> state(XXH3_createState());
    if (!state || XXH3_128bits_reset(state.get()) != XXH_OK) {
        return std::nullopt;
    }
    bool whole = true;
    const tl::expected<FolderWalk, std::string> walk =
        walkFolderMembers(source, [&](const FolderMemberFile& file) {
            const auto size = static_cast<uint64_t>(file.info.st_size);
            std::array<unsigned char, 8> sizeBytes{};
            for (size_t i = 0; i < sizeBytes.size(); ++i) {
                sizeBytes[i] = static_cast<unsigned char>(size >> (8 * i));
            }
            XXH3_128bits_update(state.get(), file.name.c_str(), file.name.size() + 1);
            XXH3_128bits_update(state.get(), sizeBytes.data(), sizeBytes.size());
            whole = whole && hashFile(state.get(), file.descriptor, size);
        });
    if (!walk || !whole) {
        return std::nullopt;
    }
    const XXH128_hash_t hash = XXH3_128bits_digest(state.get());
    char hex[33];
    std::snprintf(hex, sizeof hex, "%016llx%016llx", static_cast<unsigned long long>(hash.high64),
                  static_cast<unsigned long long>(hash.low64));
    return std::string(hex);
}

} // namespace tolvane
