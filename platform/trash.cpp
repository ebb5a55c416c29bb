#include "platform/trash.h"

#include "platform/filesystem.h"
#include "platform/i18n.h"
#include "platform/path_steps.h"
#include "platform/user_folders.h"

#include <cerrno>
#include <gio/gio.h>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tolvane {
namespace {

// Why the home trash has no place that the base-directory rules allow, or nothing. GLib finds
// it under its own data folder, which takes a relative $XDG_DATA_HOME or $HOME as it stands
// (and a missing $HOME from the password file): a trash there would be made under whatever
// folder the program was started in.
std::optional<std::string> homeTrashProblem() {
    const UserLocation data = userDataFolder();
    if (data.path.empty()) {
        return translateFormat("la corbeille n'a pas d'emplacement : %1$s", data.missing);
    }
    const std::string_view glibData = g_get_user_data_dir();
    if (glibData != data.path) {
        return translateFormat("la corbeille serait cherchée sous « %1$s » au lieu de « %2$s »",
                               glibData, data.path);
    }
    return std::nullopt;
}

// The device of the entry at path itself (a link not followed), or nothing.
std::optional<dev_t> deviceOf(const std::string& path, bool followLinks) {
    struct stat status {};
    if ((followLinks ? ::stat(path.c_str(), &status) : ::lstat(path.c_str(), &status)) != 0) {
        return std::nullopt;
    }
    return status.st_dev;
}

// The top folder of the disk that holds folder: the highest folder above it on the same device.
std::string topOfDisk(std::string folder, dev_t device) {
    while (folder != "/") {
        const std::string parent = parentFolderOf(folder);
        if (parent.empty() || deviceOf(parent, true) != device) {
            break;
        }
        folder = parent;
    }
    return folder;
}

// The "files" folders where the trash may have put an entry of the disk `device` that lay in
// folder: the home trash when it is on that disk, else the trash folders at the disk's top.
std::vector<std::string> trashFolders(const std::string& folder, dev_t device) {
    const std::string home = pathInFolder(userDataFolder().path, "Trash/files");
    if (deviceOf(home, true) == device) {
        return {home};
    }
    const std::string top = topOfDisk(folder, device);
    const std::string uid = std::to_string(::getuid());
    return {pathInFolder(top, ".Trash/" + uid + "/files"),
            pathInFolder(top, ".Trash-" + uid + "/files")};
}

// The entry of the trash folders whose identity is `identity`: first among the names the trash
// gives an entry called name (the name itself, or with something added), then among all.
std::string findInTrash(const std::vector<std::string>& folders, const std::string& name,
                        const FileIdentity& identity) {
    for (const bool likelyNamesOnly : {true, false}) {
        for (const std::string& folder : folders) {
            std::vector<FolderEntry> entries;
            if (!enumerateDirectory(folder, entries)) {
                continue;
            }
            for (const FolderEntry& entry : entries) {
                if (entry.name == "." || entry.name == ".." ||
                    entry.name.starts_with(name) != likelyNamesOnly) {
                    continue;
                }
                const std::string path = pathInFolder(folder, entry.name);
                if (examineEntry(path).identity == identity) {
                    return path;
                }
            }
        }
    }
    return {};
}

} // namespace

// GLib takes paths as the file system's bytes, so a name that is no UTF-8 reaches the right
// entry, and records where it came from so that the desktop can restore it.
TrashResult DesktopTrash::moveToTrash(const std::string& path) {
    if (std::optional<std::string> problem = homeTrashProblem()) {
        return TrashResult{TrashOutcome::NoTrash, std::move(*problem), {}};
    }
    const EntryStatus before = examineEntry(path);
    GFile* file = g_file_new_for_path(path.c_str());
    GError* error = nullptr;
    const bool moved = g_file_trash(file, nullptr, &error) != FALSE;
    g_object_unref(file);
    if (moved) {
        const std::string folder = parentFolderOf(path);
        return TrashResult{TrashOutcome::Moved,
                           {},
                           findInTrash(trashFolders(folder, before.identity.device),
                                       lastPathStep(path), before.identity)};
    }
    TrashResult result{g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_FOUND)
                           ? TrashOutcome::Missing
                           : TrashOutcome::NoTrash,
                       error != nullptr ? error->message : std::string(),
                       {}};
    g_clear_error(&error);
    return result;
}

bool DesktopTrash::restore(const std::string& trashedPath, const std::string& originalPath) {
    if (!moveEntry(trashedPath, originalPath)) {
        return false;
    }
    // The record of where it came from lies in "info" beside "files"; a trash that keeps none
    // (or one that cannot be removed) leaves the entry restored all the same.
    const std::string files = parentFolderOf(trashedPath);
    if (lastPathStep(files) == "files") {
        const std::string info = pathInFolder(parentFolderOf(files), "info");
        ::unlink(pathInFolder(info, lastPathStep(trashedPath) + ".trashinfo").c_str());
    }
    return true;
}

} // namespace tolvane
