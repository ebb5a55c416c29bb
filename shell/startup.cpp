#include "shell/startup.h"

#include "cmdline/help_texts.h"
#include "mapinfo/map_source.h"
#include "mapinfo/map_text.h"
#include "platform/filesystem.h"
#include "platform/i18n.h"
#include "platform/path_steps.h"
#include "platform/profile.h"
#include "platform/settings_file.h"
#include "platform/utf8.h"
#include "play/install_path.h"
#include "shell/folder_pane.h"
#include "shell/session.h"
#include "version.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <sstream>
#include <vector>

namespace tolvane {
namespace {

constexpr std::string_view StartCaption = "Tolvane";
// Why a path from the command line cannot be opened, in French.
constexpr const char* NoSuchEntry = translatableText("ce fichier ou dossier n'existe pas");
constexpr const char* NotReadable = translatableText("vous n'avez pas le droit de le lire");
constexpr const char* NeitherFileNorFolder =
    translatableText("ce n'est ni un fichier ni un dossier");

StartTarget refused(const std::string& path, const char* why) {
    return {{},
            {},
            translateFormat("Impossible d'ouvrir « %1$s » : %2$s.", toWellFormedUtf8(path),
                            translate(why))};
}

} // namespace

LaunchRequest parseLaunchArguments(std::span<char* const> arguments) {
    CLI::App app{translate("tolvane : parcourir les fichiers de cartes Warcraft III"), "tolvane"};
    useTranslatedHelpTexts(app);
    app.set_version_flag("--version", std::string("tolvane ") + Version,
                         translate("Afficher la version du programme et quitter"));
    app.footer(translate(
        "Avec PATH, la fenêtre s'ouvre sur le dossier de PATH, PATH sélectionné et son résumé "
        "affiché, ou sur PATH lui-même quand c'est un dossier : c'est ce que lancent « Ouvrir "
        "avec » et le double clic d'un gestionnaire de fichiers. Sans PATH, les volets s'ouvrent "
        "dans le dossier de départ habituel : celui que garde le fichier de réglages, sinon le "
        "dossier Maps du jeu, sinon le dossier d'où Tolvane est lancé. Un PATH qui n'existe pas, "
        "qui ne peut pas être lu ou qui n'est ni un fichier ni un dossier donne ce départ habituel "
        "et un message qui dit pourquoi.\n\nCodes de sortie : 0 fait, 2 usage."));
    LaunchArguments launch;
    // Paths after the first are left alone, as a shell's pattern may give several.
    std::vector<std::string> paths;
    app.add_option("PATH", paths,
                   translate("Carte à afficher ou dossier à ouvrir (les suivants sont ignorés)"));
    app.add_option("--settings", launch.settingsFile,
                   translate("Fichier de réglages à utiliser à la place de celui de "
                             "l'utilisateur ($XDG_CONFIG_HOME/tolvane/Tolvane.ini)"))
        ->check(CLI::Validator(
            [](const std::string& file) {
                return file.empty() ? translate("le fichier de réglages à utiliser manque")
                                    : std::string();
            },
            ""));

    std::vector<const char*> argv{"tolvane"};
    for (const char* argument : arguments) {
        argv.push_back(argument);
    }
    LaunchRequest request;
    try {
        app.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::ParseError& error) {
        std::ostringstream out;
        std::ostringstream err;
        request.exitCode = app.exit(error, out, err) == 0 ? 0 : 2;
        request.out = out.str();
        request.err = err.str();
        return request;
    }
    if (!paths.empty()) {
        launch.path = paths.front();
    }
    request.open = launch;
    return request;
}

StartTarget chooseStartTarget(const std::string& path) {
    if (path.empty()) {
        return refused(path, NoSuchEntry);
    }
    // Looked at as the system names it (a file followed by "/" is no file), named by its full
    // path.
    const PathStatus status = examinePath(path);
    std::string fullPath = fullPathOf(path);
    switch (status.kind) {
    case PathKind::Missing:
        return refused(path, NoSuchEntry);
    case PathKind::Other:
        return refused(path, NeitherFileNorFolder);
    case PathKind::Folder:
        // A folder map is shown as a map, selected in its folder.
        if (!isFolderMap(path)) {
            return status.readable ? StartTarget{fullPath, {}, {}} : refused(path, NotReadable);
        }
        while (fullPath.size() > 1 && fullPath.ends_with('/')) {
            fullPath.pop_back();
        }
        break;
    case PathKind::File:
        break;
    }
    const std::string folder = parentFolderOf(fullPath);
    if (!status.readable || !examinePath(folder).readable) {
        return refused(path, NotReadable);
    }
    return {folder, lastPathStep(fullPath), {}};
}

StartTarget startUp(ShellState& state, const LaunchArguments& arguments) {
    state.launchFolder = currentDirectory();
    state.settingsPath = chooseSettingsFile(arguments.settingsFile, state.launchFolder);
    const std::optional<std::string>& path = arguments.path;
    StartTarget target = path ? chooseStartTarget(*path) : StartTarget{};
    if (!target.folder.empty()) {
        if (setCurrentDirectory(target.folder)) {
            state.recentFolders = loadRecentFolders(state.settingsPath);
            return target;
        }
        target = refused(*path, NotReadable);
    }
    // Without a PATH of its own, the start returns where the user left the window.
    state.resumeSession = sessionResumes(state.settingsPath);
    const std::optional<std::string> upper =
        state.resumeSession ? storedUpperFolder(state.settingsPath) : std::nullopt;
    if (!upper || !setCurrentDirectory(*upper)) {
        setCurrentDirectory(startFolder(state.settingsPath, state.launchFolder));
    }
    state.recentFolders = loadRecentFolders(state.settingsPath);
    return target;
}

void showStartTarget(Shell shell, const StartTarget& target) {
    if (!target.entry.empty()) {
        revealEntryNamed(shell, target.entry);
    }
    if (!target.message.empty()) {
        shell.window.messageBox(MainWindowToken, target.message, StartCaption,
                                MessageBoxKind::OkWarning);
    }
}

void shutDown(const ShellState& state) {
    const std::string folder = currentDirectory();
    if (!folder.empty()) {
        writeProfileString(SettingsSection, StartFolderKey, folder, state.settingsPath);
    }
}

} // namespace tolvane
