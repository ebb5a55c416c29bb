// tolvane-thumbnailer: the thumbnail of a map file for the file managers of the desktop, which
// run it as share/thumbnailers/tolvane.thumbnailer says: tolvane-thumbnailer -s SIZE INPUT
// OUTPUT. Reads only INPUT and writes only OUTPUT, through a temporary file beside it that is
// renamed over it once whole, so OUTPUT is never seen half-written. A thumbnail is only a
// cache: nothing waits for the disk.

#include "cmdline/help_texts.h"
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
        complain(tolvane::translateFormat("« %1$s » ne désigne aucun fichier local", input));
        return ExitNoThumbnail;
    }
    // Relative to the current directory, never to wherever else a bare name could be looked up.
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(*path, error);
    const std::optional<std::string> png =
        error ? std::nullopt : tolvane::mapThumbnailPng(absolute.string(), size);
    if (!png) {
        complain(tolvane::translateFormat(
            "« %1$s » n'est pas une carte lisible (pas un fichier ordinaire, pas une archive, "
            "une carte endommagée ou une carte sans image)",
            input));
        return ExitNoThumbnail;
    }
    if (!tolvane::writeFileAtomically(output, *png, /*flushToDisk=*/false)) {
        complain(tolvane::translateFormat("impossible d'écrire « %1$s »", output));
        return ExitNoThumbnail;
    }
    return ExitDone;
}

} // namespace

int main(int argc, char** argv) {
    tolvane::startTranslations();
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
