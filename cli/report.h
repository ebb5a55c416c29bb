#pragma once

#include "platform/i18n.h"

#include <iosfwd>
#include <string>

namespace tolvane::cli {

// Exit codes of tolvane-cli, one meaning each. A command over several maps exits with the
// highest code that any of them gave.
enum ExitCode : int {
    ExitSuccess = 0,
    ExitNoMatch = 1,          // a search found no map
    ExitUsage = 2,            // the command line is wrong
    ExitNotAnArchive = 3,     // the file is missing, unreadable, not a regular file, or no archive
    ExitMemberNotFound = 4,   // the archive has no such member (or no "(listfile)")
    ExitReadFailed = 5,       // a member is there but cannot be read whole, does not decode, or is
                              // empty; or the file is cut short before a member
    ExitCannotWrite = 6,      // the output file (or standard output) cannot be written
    ExitFolderUnreadable = 7, // the folder cannot be entered or listed
    ExitCatalogueFailed = 8,  // the catalogue cannot be opened, read or written
    ExitGameNotStarted = 9,   // the game cannot be started on the map (play)
};

// The text of the exit codes for --help, in French (translate() it).
inline constexpr const char* ExitCodesHelp = translatableText(
    "Codes de sortie : 0 fait, 1 aucune carte trouvée (search, find), 2 usage, 3 pas une archive "
    "(ou le fichier ne peut pas être ouvert, ou n'est pas un fichier ordinaire), 4 pas de tel "
    "membre, 5 un membre est endommagé, coupé ou vide (ne peut pas être lu en entier, le fichier "
    "s'arrête avant lui, ne se décode pas ou n'a aucun octet), 6 la sortie ne "
    "peut pas être écrite, 7 le dossier ne peut pas être lu, 8 le catalogue ne peut pas servir, 9 "
    "le jeu ne peut pas être lancé (play). "
    "Sur plusieurs cartes, le code le plus élevé qu'une carte a donné.");

// The one way a command says what went wrong: each failure is a message on the error stream,
// after the tool's name, and an exit code; the command ends with the highest code reported.
class Report {
  public:
    explicit Report(std::ostream& err) : err_(err) {}

    // Says message and keeps code when it is the highest so far.
    void fail(int code, const std::string& message);
    // Keeps code without a message (a search that found nothing says so by its code alone).
    void raise(int code);

    int exitCode() const { return exitCode_; }
    std::ostream& err() const { return err_; }

  private:
    std::ostream& err_;
    int exitCode_ = ExitSuccess;
};

// True when path names a regular file (links followed). Otherwise fails with
// ExitNotAnArchive: a FIFO, a device or a folder is never opened, so that nothing waits on it.
bool isRegularFile(const std::string& path, Report& report);

// True when path names a regular file or a folder map (isFolderMap, links followed); otherwise
// fails as isRegularFile does, a folder that is no folder map being refused as a folder.
bool isMapFileOrFolder(const std::string& path, Report& report);

} // namespace tolvane::cli
