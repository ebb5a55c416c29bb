/*
 * Turns an errno value into a displayable clause through a single switch. Listed codes hand a
 * French source text to translate; the rest fall through to strerror.
 */
#include "platform/error_reason.h"

#include "platform/i18n.h"

#include <cerrno>
#include <cstring>

namespace tolvane {

std::string errorReason(int error) {
    switch (error) {
    case EPERM:
        return translate("opération non permise");
    case ENOENT:
        return translate("aucun fichier ou dossier de ce nom");
    case EIO:
        return translate("erreur d'entrée-sortie");
    // Both codes mean that the device is absent, so they share one text.
    case ENXIO:
    case ENODEV:
        return translate("aucun périphérique de ce nom");
    case ENOMEM:
        return translate("pas assez de mémoire");
    case EACCES:
        return translate("permission refusée");
    case EBUSY:
        return translate("le fichier ou le périphérique est occupé");
    case EEXIST:
        return translate("le fichier existe déjà");
    // renameNoReplace also sets this code itself, for a folder on a file system without a
    // no-replace rename.
    case EXDEV:
        return translate("le fichier est sur un autre système de fichiers");
    case ENOTDIR:
        return translate("un élément du chemin n'est pas un dossier");
    case EISDIR:
        return translate("c'est un dossier");
    // openRegularFile sets this code too, for a path that is neither a regular file nor a folder,
    // such as a FIFO.
    case EINVAL:
        return translate("argument non valable");
    // ENFILE is the system-wide limit and EMFILE the limit of this process.
    case ENFILE:
    case EMFILE:
        return translate("trop de fichiers ouverts");
    case ETXTBSY:
        return translate("le fichier est un programme en cours d'exécution");
    case EFBIG:
        return translate("le fichier est trop grand");
    case ENOSPC:
        return translate("le disque est plein");
    case EROFS:
        return translate("le disque est en lecture seule");
    case EMLINK:
        return translate("trop de liens");
    case ENAMETOOLONG:
        return translate("le nom est trop long");
    case ENOTEMPTY:
        return translate("le dossier n'est pas vide");
    // Also set by followLinks once it has taken MaxLinkSteps links.
    case ELOOP:
        return translate("trop de niveaux de liens symboliques");
    case EDQUOT:
        return translate("le quota du disque est atteint");
    case ENOEXEC:
        return translate("ce n'est pas un programme");
    default:
        // The returned std::string copies the text, so a later strerror call cannot change it.
        return std::strerror(error);
    }
}

} // namespace tolvane
