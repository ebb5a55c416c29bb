// Input: the content of a Wine prefix's user.reg. The game's install path is read from it and
// turned into a path of a scratch prefix whose only drive is drive_c: a path found is that
// folder or lies beneath it, whatever ".." steps the value holds.

#include "fuzz/fuzz_input.h"
#include "platform/path_steps.h"
#include "play/install_path.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr size_t MaxInput = 1u << 16;

// The scratch prefix, made once: drive_c and nothing else.
struct Prefix {
    Prefix() {
        std::filesystem::create_directories(folder.path() / "drive_c");
        driveC = std::filesystem::canonical(folder.path() / "drive_c").string();
    }
    tolvane::fuzz::ScratchFolder folder;
    std::string driveC;
};

bool hasFoldedStep(std::string_view path) {
    for (const std::string_view step : {"/./", "/../", "//"}) {
        if (path.find(step) != std::string_view::npos) {
            return true;
        }
    }
    return path.ends_with("/.") || path.ends_with("/..") || path.ends_with('/');
}

void fuzzOne(tolvane::fuzz::InputReader& input) {
    using tolvane::fuzz::require;
    static const Prefix prefix;
    const std::optional<std::string> value = tolvane::installPathValue(input.asText(input.rest()));
    if (!value) {
        return;
    }
    const std::string path = tolvane::prefixPathOf(prefix.folder.path().string(), *value);
    if (path.empty()) {
        return;
    }
    require(path == prefix.driveC || tolvane::isBeneathFolder(path, prefix.driveC),
            "an install path stays on its drive");
    require(!hasFoldedStep(path), "an install path has no step left to fold");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return tolvane::fuzz::runTarget(data, size, MaxInput, fuzzOne);
}
