#include "play/play.h"

#include "platform/error_reason.h"
#include "platform/filesystem.h"
#include "platform/i18n.h"
#include "platform/path_steps.h"
#include "platform/user_folders.h"
#include "play/detached_start.h"
#include "play/install_path.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace tolvane {
namespace {

constexpr std::string_view Wine = "wine";

// Why a file could not be read, written or run, as the user reads it: the shared reasons, in
// the words of testing a map where these say more.
std::string reasonOf(int error) {
    // Only the numbers that need wording of their own are listed; the others go to errorReason.
    // The text is inserted after a colon in a longer sentence, so it starts in lower case and has
    // no full stop.
    switch (error) {
    case EACCES:
    case EPERM:
        return translate("accès refusé");
    case ENOENT:
        return translate("le fichier n'existe pas");
    // preparePlay picks EINVAL itself for a path that exists but is neither a file nor a folder.
    case EINVAL:
        return translate("ce n'est pas un fichier ordinaire");
    case EEXIST:
        return translate("aucun nom libre");
    case ENOTDIR:
        return translate("un fichier porte le nom d'un dossier du chemin");
    default:
        return errorReason(error);
    }
}

// Returns false in every case, so a caller can record the failure and leave in one statement, or
// use it as the right side of "||". The whole PlayError is replaced: no subject or number of an
// earlier failure survives, and number stays 0 where no errno applies.
bool fail(PlayError& error, PlayFailure failure, std::string subject, int number = 0) {
    error = PlayError{failure, std::move(subject), number};
    return false;
}

// The failure to place the map at mapPath, as planned or copied to place.
bool failToPlace(PlayError& error, PlaceFailure failure, const std::string& mapPath,
                 const MapPlace& place) {
    const int why = errno;
    switch (failure) {
    case PlaceFailure::LeavesMaps:
        return fail(error, PlayFailure::DownloadLeaves, place.downloadFolder);
    case PlaceFailure::NoFreeName:
        return fail(error, PlayFailure::NoFreeName, place.downloadFolder);
    case PlaceFailure::CopyFailed:
        return fail(error, PlayFailure::CopyFailed, parentFolderOf(place.copyTo), why);
    case PlaceFailure::None:
    case PlaceFailure::MapUnreadable:
        break;
    }
    return fail(error, PlayFailure::MapUnreadable, mapPath, why);
}

} // namespace

std::string playErrorMessage(const PlayError& error) {
    switch (error.failure) {
    case PlayFailure::None:
        return {};
    case PlayFailure::MapUnreadable:
        return translateFormat("La carte « %1$s » ne peut pas être lue : %2$s.", error.subject,
                               reasonOf(error.error));
    case PlayFailure::NoWine:
        return translate("Wine est introuvable : aucun programme « wine » dans le PATH. Installez "
                         "Wine, ou indiquez la commande qui lance le jeu dans « Jeu… » (clés "
                         "GameLauncher1, GameLauncher2… de la section _Prefs_ du fichier de "
                         "réglages).");
    case PlayFailure::LauncherNotFound:
        return translateFormat(
            "La commande de lancement « %1$s » est introuvable. Corrigez-la dans « Jeu… » "
            "(clés GameLauncher1, GameLauncher2… de la section _Prefs_ du fichier de "
            "réglages).",
            error.subject);
    case PlayFailure::NoPrefix:
        if (error.subject.empty()) {
            return translateFormat("Aucun préfixe Wine : WINEPREFIX n'est pas défini, et %1$s. "
                                   "Définissez WINEPREFIX sur le préfixe où le jeu est installé.",
                                   userHomeFolder().missing);
        }
        return translateFormat(
            "Le préfixe Wine « %1$s » n'existe pas. Définissez WINEPREFIX sur le préfixe "
            "où le jeu est installé.",
            error.subject);
    case PlayFailure::NoInstallPath:
        return translateFormat(
            "Le préfixe Wine « %1$s » ne dit pas où le jeu est installé (aucune valeur "
            "InstallPath sous Software\\Blizzard Entertainment\\Warcraft III dans "
            "user.reg). Installez le jeu dans ce préfixe, ou définissez WINEPREFIX sur "
            "le préfixe où il est installé.",
            error.subject);
    case PlayFailure::NoExecutable:
        return translateFormat(
            "Aucun programme du jeu dans « %1$s » (ni Warcraft III.exe, ni Frozen "
            "Throne.exe, ni war3.exe). Réparez l'installation, ou définissez WINEPREFIX "
            "sur le préfixe où le jeu est installé.",
            error.subject);
    case PlayFailure::DownloadLeaves:
        return translateFormat(
            "La carte n'est pas copiée dans « %1$s » : c'est un lien qui mène hors du dossier "
            "Maps du jeu (ou nulle part), où le jeu ne la lirait pas. Remplacez ce lien par un "
            "dossier.",
            error.subject);
    case PlayFailure::NoFreeName:
        return translateFormat(
            "La carte ne peut pas être copiée dans « %1$s » : son nom et tous ceux qu'une copie "
            "peut prendre (« Nom (2) », « Nom (3) »…) y sont pris par d'autres fichiers ou "
            "liens. Retirez-en de ce dossier.",
            error.subject);
    case PlayFailure::CopyFailed:
        return translateFormat(
            "La carte ne peut pas être copiée dans « %1$s » : %2$s. Libérez de la place sur "
            "le disque ou rendez ce dossier modifiable.",
            error.subject, reasonOf(error.error));
    case PlayFailure::StartFailed:
        return translateFormat(
            "Le jeu ne peut pas être lancé par « %1$s » : %2$s. Vérifiez la commande de "
            "lancement dans « Jeu… ».",
            error.subject, reasonOf(error.error));
    }
    return {};
}

bool findGameInstall(GameInstall& game, PlayError& error) {
    // Each step needs the one before: the prefix leads to the folder, the folder to the
    // executable. The reset comes first so that, on failure, the filled fields are those found by
    // this call and not leftovers.
    game = GameInstall{};
    game.prefix = winePrefix();
    if (game.prefix.empty() || examinePath(game.prefix).kind != PathKind::Folder) {
        return fail(error, PlayFailure::NoPrefix, game.prefix);
    }
    game.folder = gameInstallPath(game.prefix);
    if (game.folder.empty()) {
        return fail(error, PlayFailure::NoInstallPath, game.prefix);
    }
    // Only the executable and its flag are taken from the result; assigning it whole would
    // overwrite the prefix and folder set above.
    const GameInstall found = findGameExecutable(game.folder);
    if (found.executable.empty()) {
        return fail(error, PlayFailure::NoExecutable, game.folder);
    }
    game.executable = found.executable;
    game.needsLaunchFlag = found.needsLaunchFlag;
    return true;
}

std::optional<VersionNumber> gameProgramVersion(const std::string& executable) {
    struct stat file {};
    if (::stat(executable.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) {
        return std::nullopt;
    }
    // The file as it is now: its path, size and modification time.
    using Stamp = std::tuple<std::string, int64_t, int64_t, int64_t>;
    const Stamp stamp{executable, static_cast<int64_t>(file.st_size),
                      static_cast<int64_t>(file.st_mtim.tv_sec),
                      static_cast<int64_t>(file.st_mtim.tv_nsec)};
    static std::mutex mutex;
    static std::map<Stamp, std::optional<VersionNumber>> known;
    {
        const std::lock_guard lock(mutex);
        if (const auto found = known.find(stamp); found != known.end()) {
            return found->second;
        }
    }
    const ProgramVersionResult read = readProgramVersionFile(executable);
    std::optional<VersionNumber> version;
    if (read.version) {
        version = read.version->product;
    }
    const std::lock_guard lock(mutex);
    known[stamp] = version;
    return version;
}

std::optional<VersionNumber> installedGameVersion() {
    GameInstall game;
    PlayError error;
    if (!findGameInstall(game, error)) {
        return std::nullopt;
    }
    return gameProgramVersion(game.executable);
}

bool findGameRunner(const GameSettings& settings, std::string& program, PlayError& error) {
    if (settings.launcher.empty()) {
        program = findProgram(std::string(Wine));
        return !program.empty() || fail(error, PlayFailure::NoWine, std::string(Wine));
    }
    // Only the first item is looked up. With the launcher {"env", "wine"}, program becomes the
    // path of env, and "wine" is left for playCommand to pass on as an argument without being
    // checked here.
    program = findProgram(settings.launcher.front());
    return !program.empty() ||
           fail(error, PlayFailure::LauncherNotFound, settings.launcher.front());
}

bool preparePlay(const std::string& mapPath, const GameSettings& settings, PlayPlan& plan,
                 PlayError& error) {
    plan = PlayPlan{};
    plan.settings = settings;
    const PathStatus map = examinePath(mapPath);
    // A folder is a folder map: the caller looked at it.
    if ((map.kind != PathKind::File && map.kind != PathKind::Folder) || !map.readable) {
        const int why = map.kind == PathKind::Missing ? ENOENT
                        : map.kind == PathKind::Other ? EINVAL
                                                      : EACCES;
        return fail(error, PlayFailure::MapUnreadable, mapPath, why);
    }
    if (!findGameRunner(settings, plan.program, error) || !findGameInstall(plan.game, error)) {
        return false;
    }
    const PlaceFailure place = planMapPlace(plan.game.folder, mapPath, plan.place);
    if (place != PlaceFailure::None) {
        return failToPlace(error, place, mapPath, plan.place);
    }
    error = PlayError{};
    return true;
}

PlayCommand playCommand(const PlayPlan& plan) {
    PlayCommand command;
    command.arguments.push_back(plan.program);
    // The first launcher item is already there as plan.program, its full path, so copying starts
    // at the second. The check is required: begin() + 1 is undefined on an empty vector. Launcher
    // {"env", "wine"} gives "/usr/bin/env", "wine", then the game's executable.
    if (!plan.settings.launcher.empty()) {
        command.arguments.insert(command.arguments.end(), plan.settings.launcher.begin() + 1,
                                 plan.settings.launcher.end());
    }
    command.arguments.push_back(plan.game.executable);
    if (plan.game.needsLaunchFlag) {
        command.arguments.emplace_back("-launch");
    }
    command.arguments.emplace_back("-loadfile");
    command.arguments.push_back(plan.place.loadFile);
    command.arguments.insert(command.arguments.end(), plan.settings.arguments.begin(),
                             plan.settings.arguments.end());
    // Set even when the prefix is the default one, so that the game runs in the very prefix its
    // folder was read from.
    command.environment.push_back("WINEPREFIX=" + plan.game.prefix);
    command.workingFolder = plan.game.folder;
    return command;
}

bool startPlay(const std::string& mapPath, PlayPlan& plan, PlayError& error) {
    const PlaceFailure place = copyMapIntoPlace(plan.game.folder, mapPath, plan.place);
    if (place != PlaceFailure::None) {
        return failToPlace(error, place, mapPath, plan.place);
    }
    const PlayCommand command = playCommand(plan);
    if (!startDetached(command.arguments, command.environment, command.workingFolder)) {
        const int why = errno;
        if (!plan.place.copyTo.empty() && ::unlink(plan.place.copyTo.c_str()) != 0 &&
            errno == EISDIR) {
            removeFolderTree(plan.place.copyTo);
        }
        return fail(error, PlayFailure::StartFailed, plan.program, why);
    }
    error = PlayError{};
    return true;
}

bool playMap(const std::string& mapPath, const GameSettings& settings, PlayError& error) {
    PlayPlan plan;
    return preparePlay(mapPath, settings, plan, error) && startPlay(mapPath, plan, error);
}

} // namespace tolvane
