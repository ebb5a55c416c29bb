// Input: the thumbnailer's INPUT argument, whole. Any text that is no file URI names itself; the
// path of a file URI holds no zero byte, starts with "/", and comes back unchanged from the URI
// that writes each of its bytes as a percent-escape.

#include "fuzz/fuzz_input.h"
#include "thumbnailer/input_uri.h"

#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr size_t MaxInput = 1u << 12;

bool startsFileScheme(std::string_view text) {
    if (text.size() < 5 || text[4] != ':') {
        return false;
    }
    for (size_t i = 0; i < 4; ++i) {
        if ((text[i] | 0x20) != "file"[i]) {
            return false;
        }
    }
    return true;
}

// The URI "file://" then path, every byte of each name written as "%HH".
std::string escapedUri(const std::string& path) {
    constexpr char Digits[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const char c : path) {
        if (c == '/') {
            uri += '/';
            continue;
        }
        const auto byte = static_cast<unsigned char>(c);
        uri += '%';
        uri += Digits[byte >> 4];
        uri += Digits[byte & 0x0F];
    }
    return uri;
}

void fuzzOne(tolvane::fuzz::InputReader& input) {
    using tolvane::fuzz::require;
    const std::string_view text = input.asText(input.rest());
    const std::optional<std::string> path = tolvane::localPathOf(text);
    if (!startsFileScheme(text)) {
        require(path && *path == text, "a text that is no file URI is taken as it stands");
        return;
    }
    if (!path) {
        return;
    }
    require(path->find('\0') == std::string::npos, "a file URI's path holds no zero byte");
    require(path->starts_with('/'), "a file URI's path is a full path");
    require(tolvane::localPathOf(escapedUri(*path)) == path,
            "a path comes back from the URI that escapes it");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return tolvane::fuzz::runTarget(data, size, MaxInput, fuzzOne);
}
