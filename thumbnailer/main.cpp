// tolvane-thumbnailer: the thumbnail of a map file for the file managers of the desktop, which
// run it as share/thumbnailers/tolvane.thumbnailer says: tolvane-thumbnailer -s SIZE INPUT
// OUTPUT. Reads only INPUT and writes only OUTPUT, through a temporary file beside it that is
// renamed over it once whole, so OUTPUT is never seen half-written. A thumbnail is only a
// cache: nothing waits for the disk.

#include "platform/filesystem.h"
#include "platform/i18n.h"
#include "thumbnailer/input_uri.h"
#include "thumbnailer/thumbnail.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace {

enum ExitCode : int {
    ExitDone = 0,
    ExitNoThumbnail = 1, // INPUT names no readable map, or OUTPUT cannot be written
    ExitUsage = 2,
};

void complain(const std::string& message) {
    std::fprintf(stderr, "tolvane-thumbnailer: %s\n", message.c_str());
}

int makeThumbnail(uint32_t size, const std::string& input, const std::string& output) {
    std::optional<std::string> path = tolvane::localPathOf(input);
    if (!path) {
        complain("'" + input + "' names no local file");
        return ExitNoThumbnail;
    }
    // Relative to the current directory, never to wherever else a bare name could be looked up.
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(*path, error);
    const std::optional<std::string> png =
        error ? std::nullopt : tolvane::mapThumbnailPng(absolute.string(), size);
    if (!png) {
        complain("'" + input +
                 "' is no readable map (not a regular file, no archive, a damaged map, or a map "
                 "without a picture)");
        return ExitNoThumbnail;
    }
    if (!tolvane::writeFileAtomically(output, *png, /*flushToDisk=*/false)) {
        complain("cannot write '" + output + "'");
        return ExitNoThumbnail;
    }
    return ExitDone;
}

} // namespace

int main(int argc, char** argv) {
    tolvane::startTranslations();
    CLI::App app{"tolvane-thumbnailer: a PNG thumbnail of a Warcraft III map (its custom preview, "
                 "else its minimap with the start markers)",
                 "tolvane-thumbnailer"};
    app.footer("Exit codes: 0 done, 1 no thumbnail (INPUT is no readable map, or OUTPUT cannot "
               "be written; OUTPUT is then left as it was), 2 usage.");
    uint32_t size = 0;
    std::string input;
    std::string output;
    app.add_option("-s,--size", size, "Largest width and height of the thumbnail, in pixels")
        ->required()
        ->check(CLI::Range(1u, 65535u));
    app.add_option("INPUT", input, "Map file: a path or a file:// URI")->required();
    app.add_option("OUTPUT", output, "PNG file to write")->required();
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return app.exit(error) == 0 ? ExitDone : ExitUsage;
    }
    return makeThumbnail(size, input, output);
}
