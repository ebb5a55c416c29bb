#include "shell/folder_choices.h"

#include "catalogue/catalogue.h"
#include "platform/error_reason.h"
#include "platform/filesystem.h"
#include "platform/i18n.h"
#include "platform/user_folders.h"
#include "presentation/display_name.h"
#include "shell/folder_pane.h"
#include "shell/messages.h"

#include <cerrno>
#include <sys/stat.h>

namespace tolvane {
namespace {

// The typed text as a full path: "~" steps under the home folder, others under base.
std::string typedPath(const std::string& base, const std::string& typed) {
    if (typed == "~" || typed.starts_with("~/")) {
        const UserLocation home = userHomeFolder();
        if (!home.path.empty()) {
            return resolvePath(home.path, typed == "~" ? std::string(".") : typed.substr(2));
        }
    }
    return resolvePath(base, typed);
}

// The text as typed, without the blanks a paste may bring around it.
std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace

std::vector<std::string> collectionFolders(const std::string& databasePath) {
    struct stat info {};
    if (databasePath.empty() || ::stat(databasePath.c_str(), &info) != 0) {
        return {};
    }
    try {
        Catalogue catalogue(databasePath, DatabaseAccess::Read);
        return catalogue.roots();
    } catch (const CatalogueError&) {
        return {};
    }
}

void offerFolderChoices(Shell shell) {
    shell.window.setFolderChoices(collectionFolders(shell.state.cataloguePath),
                                  shell.state.recentFolders);
}

void chooseFolder(Shell shell, int listView, const std::string& typed) {
    FolderPane* pane = shell.state.paneOf(listView);
    if (pane == nullptr) {
        pane = &shell.state.currentPane();
    }
    const std::string text = trimmed(typed);
    if (text.empty()) {
        return;
    }
    if (text == displayName(pane->folder)) {
        // The path line's own text, unchanged (a name that is no UTF-8 shows escaped there).
        listFolder(shell, pane->listView, pane->folder);
        return;
    }
    const std::string path = typedPath(pane->folder, text);
    if (const std::optional<FolderLocation> location = locateFolder(path)) {
        listFolder(shell, pane->listView, location->path);
        return;
    }
    const int error = errno;
    shell.window.setControlText(pane->pathLineId, displayName(pane->folder));
    reportFailure(shell.window, translate("Aller à"),
                  translateFormat("Impossible d'ouvrir le dossier « %1$s ».", displayName(text)),
                  errorReason(error));
}

} // namespace tolvane
