// tolvane-thumbnailer: the thumbnail of a map file for the file managers of the desktop, which
// run it as share/thumbnailers/tolvane.thumbnailer says: tolvane-thumbnailer -s SIZE INPUT
// OUTPUT. Reads only INPUT and writes only OUTPUT, and only once the whole picture is ready.
// An OUTPUT that exists as a regular file is written into in place, so that a thumbnail
// service holding it open reads the picture through its own descriptor; a new OUTPUT is written
// beside itself and renamed into place. An OUTPUT that is anything but a regular file, or is
// INPUT itself, is refused. A thumbnail is only a cache: nothing waits for the disk.

#include "cmdline/help_texts.h"
#include "platform/error_reason.h"
#include "platform/filesystem.h"
#include "platform/i18n.h"
#include "platform/visible_text.h"
#include "thumbnailer/input_uri.h"
#include "thumbnailer/thumbnail_png.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace {

enum ExitCode : int {
    ExitDone = 0,
    ExitNoThumbnail = 1, // INPUT names no readable map, or OUTPUT is refused or cannot be written
    ExitUsage = 2,
};

int fail(const std::string& message) {
    std::fprintf(stderr, "tolvane-thumbnailer: %s\n", tolvane::visibleText(message).c_str());
    return ExitNoThumbnail;
}

int writeThumbnail(const std::string& output, const std::string& png, const std::string& map) {
    using tolvane::OutputWrite;
    using tolvane::translateFormat;
    switch (tolvane::writeOutputFile(output, png, map, tolvane::ExistingOutput::WriteInPlace,
                                     /*flushToDisk=*/false)) {
    case OutputWrite::Written:
        return ExitDone;
    case OutputWrite::NotARegularFile:
        return fail(errno == EISDIR
                        ? translateFormat("« %1$s » n'est pas un fichier ordinaire (un dossier) : "
                                          "rien n'est écrit",
                                          output)
                        : translateFormat("« %1$s » n'est pas un fichier ordinaire (un FIFO, une "
                                          "socket ou un périphérique) : rien n'est écrit",
                                          output));
    case OutputWrite::IsTheInput:
        return fail(translateFormat("« %1$s » est la carte elle-même : rien n'est écrit", output));
    case OutputWrite::Failed:
        break;
    }
    return fail(translateFormat("impossible d'écrire « %1$s » : %2$s", output,
                                tolvane::errorReason(errno)));
}

int makeThumbnail(uint32_t size, const std::string& input, const std::string& output) {
    using tolvane::translateFormat;
    std::optional<std::string> path = tolvane::localPathOf(input);
    if (!path) {
        return fail(translateFormat("« %1$s » ne désigne aucun fichier local", input));
    }
    // Relative to the current directory, never to wherever else a bare name could be looked up.
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(*path, error);
    if (error) {
        return fail(translateFormat("« %1$s » est introuvable : %2$s", input, error.message()));
    }
    const tl::expected<std::string, std::string> png =
        tolvane::mapThumbnailPng(absolute.string(), size);
    if (!png) {
        return fail(translateFormat("pas de vignette de « %1$s » : %2$s", input, png.error()));
    }
    return writeThumbnail(output, *png, absolute.string());
}

} // namespace

int main(int argc, char** argv) {
    tolvane::startTranslations();
    // A file size limit makes a write fail (EFBIG) like any other, instead of ending the
    // program half-way with a temporary file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    CLI::App app{tolvane::translate("tolvane-thumbnailer : la vignette PNG d'une carte Warcraft "
                                    "III (son aperçu personnalisé, sinon sa minicarte avec les "
                                    "positions de départ)"),
                 "tolvane-thumbnailer"};
    tolvane::useTranslatedHelpTexts(app);
    app.footer(tolvane::translate(
        "Codes de sortie : 0 fait, 1 pas de vignette (INPUT n'est pas une carte lisible, ou "
        "OUTPUT ne peut pas être écrit ; OUTPUT est alors laissé tel quel), 2 usage."));
    uint32_t size = 0;
    std::string input;
    std::string output;
    tolvane::acceptWholeNumbers(
        *app.add_option(
                "-s,--size", size,
                tolvane::translate("Largeur et hauteur maximales de la vignette, en pixels"))
             ->required(),
        1, 65535);
    app.add_option("INPUT", input,
                   tolvane::translate("Fichier de la carte : un chemin ou une URI file://"))
        ->required();
    app.add_option("OUTPUT", output, tolvane::translate("Fichier PNG à écrire"))->required();
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return app.exit(error) == 0 ? ExitDone : ExitUsage;
    }
    return makeThumbnail(size, input, output);
}
