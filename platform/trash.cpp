#include "platform/trash.h"

#include <gio/gio.h>

namespace tolvane {

// GLib takes paths as the file system's bytes, so a name that is no UTF-8 reaches the right
// entry, and records where it came from so that the desktop can restore it.
TrashResult DesktopTrash::moveToTrash(const std::string& path) {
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
