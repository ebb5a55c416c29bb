#include "platform/trash.h"

#include "platform/i18n.h"
#include "platform/user_folders.h"

#include <gio/gio.h>
#include <optional>
#include <string_view>
#include <utility>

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

} // namespace

// GLib takes paths as the file system's bytes, so a name that is no UTF-8 reaches the right
// entry, and records where it came from so that the desktop can restore it.
TrashResult DesktopTrash::moveToTrash(const std::string& path) {
    if (std::optional<std::string> problem = homeTrashProblem()) {
        return TrashResult{TrashOutcome::NoTrash, std::move(*problem)};
    }
    GFile* file = g_file_new_for_path(path.c_str());
    GError* error = nullptr;
    const bool moved = g_file_trash(file, nullptr, &error) != FALSE;
    g_object_unref(file);
    if (moved) {
        return TrashResult{TrashOutcome::Moved, {}};
    }
    TrashResult result{g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_FOUND)
                           ? TrashOutcome::Missing
                           : TrashOutcome::NoTrash,
                       error != nullptr ? error->message : std::string()};
    g_clear_error(&error);
    return result;
}

} // namespace tolvane
