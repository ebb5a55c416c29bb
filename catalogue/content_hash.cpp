#include "catalogue/content_hash.h"

#include "platform/filesystem.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <xxhash.h>

namespace tolvane {
namespace {

constexpr size_t ReadPiece = 256 * 1024;

struct StateDeleter {
    void operator()(XXH3_state_t* state) const { XXH3_freeState(state); }
};

// The hash of what is left to read of file.
std::optional<std::string> hashOfRest(int file) {
    const std::unique_ptr<XXH3_state_t, StateDeleter> state(XXH3_createState());
    if (!state || XXH3_128bits_reset(state.get()) != XXH_OK) {
        return std::nullopt;
    }
    // One buffer for each thread, used again for every file it hashes.
    thread_local const auto piece = std::make_unique_for_overwrite<std::array<char, ReadPiece>>();
    for (;;) {
        const ssize_t got = read(file, piece->data(), piece->size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        XXH3_128bits_update(state.get(), piece->data(), static_cast<size_t>(got));
    }
    const XXH128_hash_t hash = XXH3_128bits_digest(state.get());
    char hex[33];
    std::snprintf(hex, sizeof hex, "%016llx%016llx", static_cast<unsigned long long>(hash.high64),
                  static_cast<unsigned long long>(hash.low64));
    return std::string(hex);
}

} // namespace

std::optional<std::string> contentHash(const std::string& path) {
    const Descriptor file(openRegularFile(path.c_str(), O_RDONLY));
    if (!file.valid()) {
        return std::nullopt;
    }
    return hashOfRest(file.get());
}

std::optional<std::string> contentHashIfUnchanged(const std::string& path, int64_t size,
                                                  int64_t mtimeNs) {
    const Descriptor file(openRegularFile(path.c_str(), O_RDONLY));
    struct stat info {};
    if (!file.valid() || fstat(file.get(), &info) != 0 || info.st_size != size ||
        int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec != mtimeNs) {
        return std::nullopt;
    }
    return hashOfRest(file.get());
}

std::string partialIdentity(int64_t size, int64_t mtimeNs) {
    return "~" + std::to_string(size) + "-" + std::to_string(mtimeNs);
}

bool isPartialIdentity(std::string_view identity) {
    return identity.starts_with('~');
}

std::optional<std::string> readablePartialIdentity(const std::string& path, int64_t size,
                                                   int64_t mtimeNs) {
    const Descriptor file(openRegularFile(path.c_str(), O_RDONLY));
    if (!file.valid()) {
        return std::nullopt;
    }
    return partialIdentity(size, mtimeNs);
}

} // namespace tolvane
