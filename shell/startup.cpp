#include "shell/startup.h"

#include "platform/filesystem.h"
#include "platform/i18n.h"
#include "platform/path_steps.h"
#include "platform/profile.h"
#include "platform/settings_file.h"
#include "platform/utf8.h"
#include "play/install_path.h"
#include "shell/folder_pane.h"

#include <algorithm>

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

std::optional<LaunchArguments> parseLaunchArguments(std::span<char* const> arguments,
                                                    std::string& problem) {
    constexpr std::string_view SettingsOption = "--settings";
    LaunchArguments launch;
    bool optionsEnded = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded &&
                   (argument == SettingsOption || argument.starts_with("--settings="))) {
            std::string_view file;
            if (argument != SettingsOption) {
                file = argument.substr(SettingsOption.size() + 1);
            } else if (i + 1 < arguments.size()) {
                file = arguments[++i];
            }
            if (file.empty()) {
                problem = translate("l'option --settings attend le fichier de réglages à utiliser");
                return std::nullopt;
            }
            launch.settingsFile = std::string(file);
        } else if (!launch.path) {
            launch.path = std::string(argument);
        }
    }
    return launch;
}

StartTarget chooseStartTarget(const std::string& path) {
    if (path.empty()) {
        return refused(path, NoSuchEntry);
    }
    // Looked at as the system names it (a file followed by "/" is no file), named by its full
    // path.
    const PathStatus status = examinePath(path);
    const std::string fullPath = fullPathOf(path);
    switch (status.kind) {
    case PathKind::Missing:
        return refused(path, NoSuchEntry);
    case PathKind::Other:
        return refused(path, NeitherFileNorFolder);
    case PathKind::Folder:
        return status.readable ? StartTarget{fullPath, {}, {}} : refused(path, NotReadable);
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
            return target;
        }
        target = refused(*path, NotReadable);
    }
    setCurrentDirectory(startFolder(state.settingsPath, state.launchFolder));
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
