// The archive commands: ls (the names of an archive's "(listfile)", or the member files of a
// folder map) and cat (one member's bytes).

#include "archive/archive.h"
#include "archive/file_read.h"
#include "archive/listfile.h"
#include "cli/command_line.h"
#include "cli/report.h"
#include "mapinfo/map_source.h"
#include "platform/error_reason.h"
#include "platform/filesystem.h"
#include "platform/i18n.h"
#include "platform/lasterror.h"
#include "platform/visible_text.h"
#include "presentation/numbers.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace tolvane::cli {

namespace {

// Serves two commands that read one archive: one writes the names its listfile gives, with sizes,
// flags and compression masks on request, the other streams a member's bytes to the output. Both
// run functions open a CommandArchive, ask it for members and stop early when it did not open or
// the member is missing. A Report gathers the messages for the error stream and the exit code that
// run returns. Member handles belong to the CommandArchive, so nothing obtained from member() may
// be used after it.
constexpr char ListfileName[] = "(listfile)";
constexpr uint32_t ReadPiece = 1 << 16;
// The largest "(listfile)" ls takes: far beyond the names of any real archive.
constexpr size_t MaxListfileSize = 64u << 20;

// An archive opened for one command, closed with every file of it when the command ends: its
// files first, then the archive, each by its owner.
class CommandArchive {
  public:
    // Opens path; on failure reports why and leaves isOpen() false.
    CommandArchive(const std::string& path, Report& report) {
        if (!isRegularFile(path, report)) {
            return;
        }
        errno = 0;
        archive_ = OpenedArchive(path.c_str());
        if (archive_) {
            return;
        }
        if (getLastError() == ErrorFileNotFound) {
            report.fail(ExitNotAnArchive,
                        translateFormat("impossible d'ouvrir '%1$s' : %2$s", path,
                                        errorReason(errno != 0 ? errno : ENOENT)));
        } else {
            report.fail(ExitNotAnArchive, translateFormat("'%1$s' n'est pas une archive MPQ : %2$s",
                                                          path, lastOpenRefusal()));
        }
    }
    CommandArchive(const CommandArchive&) = delete;
    CommandArchive& operator=(const CommandArchive&) = delete;

    bool isOpen() const { return static_cast<bool>(archive_); }

    // The member named name, or nullptr with the reason in *missingCode: ExitReadFailed for an
    // unusable entry or a file cut short before it (*cut, when given, then says how),
    // ExitMemberNotFound for none.
    ArchiveFile* member(const std::string& name, int* missingCode, CutFailure* cut = nullptr) {
        if (OpenedMember file(name.c_str()); file) {
            files_.push_back(std::move(file));
            return files_.back().get();
        }
        const CutFailure failure = lastCutFailure();
        if (cut != nullptr) {
            *cut = failure;
        }
        *missingCode = getLastError() == ErrorFileInvalid || failure != CutFailure::None
                           ? ExitReadFailed
                           : ExitMemberNotFound;
        return nullptr;
    }

  private:
    OpenedArchive archive_;
    std::vector<OpenedMember> files_; // closed before archive_ goes
};

// Reads file whole in pieces, so that memory grows with the bytes that really come, never with
// the size its entry claims; false when the read fails or comes back short, or the member is
// larger than maxSize.
bool readWhole(ArchiveFile* file, size_t maxSize, std::vector<uint8_t>* content) {
    const uint32_t size = getFileSize(file, nullptr);
    if (size > maxSize) {
        return false;
    }
    content->clear();
    std::vector<uint8_t> piece(ReadPiece);
    // A member of 70000 bytes arrives as 65536 and then 4464, so the loop relies on readFile
    // reporting success for a short last piece. An empty member skips the loop and gives true with
    // empty content.
    while (content->size() < size) {
        uint32_t bytesRead = 0;
        const bool ok = readFile(file, piece.data(), ReadPiece, &bytesRead, nullptr);
        // Appended before the check, so after a failed read content holds a partial member;
        // callers must go by the result.
        content->insert(content->end(), piece.begin(), piece.begin() + bytesRead);
        // A read that succeeds with no bytes has to stop here too, or the loop would never end.
        if (!ok || bytesRead == 0) {
            return false;
        }
    }
    return true;
}

// Whether the open file of descriptor is the file at path (through links or a hard link).
bool isFileAt(int descriptor, const std::string& path) {
    struct stat open {};
    struct stat named {};
    return descriptor >= 0 && ::fstat(descriptor, &open) == 0 &&
           ::stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

// text after enough blanks to take width characters (UTF-8), as "%*s" does with bytes.
std::string rightAligned(std::string_view text, size_t width) {
    // UTF-8 continuation bytes have the form 10xxxxxx and are not counted. "stockée" is 8 bytes
    // but 7 characters, so width 10 puts 3 blanks before it where "%10s" would put 2. Text wider
    // than width is kept whole.
    const auto characters = static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
    return std::string(width > characters ? width - characters : 0, ' ') + std::string(text);
}

// One line of ls -l; a member whose sectors cannot be described raises ExitReadFailed.
std::string describe(CommandArchive& archive, const std::string& name, Report& report) {
    int missingCode = ExitSuccess;
    ArchiveFile* file = archive.member(name, &missingCode);
    char line[128];
    if (file == nullptr) {
        std::snprintf(line, sizeof line, "%10s %10s %8s %6s  ", "-", "-", "-", "-");
        return line + visibleText(name) +
               (missingCode == ExitReadFailed ? translate("  (entrée inutilisable)")
                                              : translate("  (absent)"));
    }
    MemberDescription description;
    const bool described = describeMember(*file, &description);
    char mask[8] = "-";
    if (!described) {
        std::snprintf(mask, sizeof mask, "?");
        report.raise(ExitReadFailed);
    } else if (description.firstSectorMask) {
        std::snprintf(mask, sizeof mask, "0x%02X", *description.firstSectorMask);
    }
    std::snprintf(line, sizeof line, "%10" PRIu32 " %10" PRIu32 " %08" PRIX32 " %6s  ",
                  description.fileSize, description.storedSize, description.flags, mask);
    return line + visibleText(name);
}

// ls of a folder map: its member files in the order walkFolderMembers gives, named as an
// archive names members; -l gives each one's size (stored as it is, no flags, no sectors).
int listFolderMap(const LsOptions& options, std::ostream& out, Report& report) {
    const MapSource source(options.archive.c_str());
    if (options.longFormat) {
        out << rightAligned(translate("taille"), 10) << ' '
            << rightAligned(translate("stockée"), 10) << ' '
            << rightAligned(translate("drapeaux"), 8) << ' ' << rightAligned(translate("masque"), 6)
            << "  " << translate("nom") << '\n';
    }
    const tl::expected<FolderWalk, std::string> walk =
        walkFolderMembers(source, [&](const FolderMemberFile& file) {
            if (options.longFormat) {
                char line[128];
                const auto size = static_cast<unsigned long long>(file.info.st_size);
                std::snprintf(line, sizeof line, "%10llu %10llu %8s %6s  ", size, size, "-", "-");
                out << line;
            }
            out << visibleText(file.name) << '\n';
        });
    if (!source || !walk) {
        report.fail(ExitReadFailed,
                    translateFormat("impossible de lister les fichiers de la carte en dossier "
                                    "'%1$s' : %2$s",
                                    options.archive, source ? walk.error() : errorReason(errno)));
    }
    return report.exitCode();
}

// cat of a folder map: the member file found as the map readers find it, streamed.
int catFolderMember(const CatOptions& options, std::ostream& out, Report& report) {
    const MapSource source(options.archive.c_str());
    MemberState state = MemberState::Absent;
    const Descriptor file(openFolderMember(source, options.member.c_str(), &state));
    struct stat info {};
    if (!file.valid() || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        report.fail(
            state == MemberState::Refused ? ExitReadFailed : ExitMemberNotFound,
            state == MemberState::Refused
                ? translateFormat("le membre '%1$s' n'est pas lu : c'est un lien, un fichier "
                                  "spécial ou un nom qui sort du dossier de la carte",
                                  options.member)
                : translateFormat("pas de membre '%1$s' dans la carte en dossier", options.member));
        return report.exitCode();
    }
    struct stat output {};
    if (options.outDescriptor >= 0 && ::fstat(options.outDescriptor, &output) == 0 &&
        output.st_dev == info.st_dev && output.st_ino == info.st_ino) {
        report.fail(ExitCannotWrite,
                    translateFormat("la sortie standard est le membre '%1$s' lui-même : rien "
                                    "n'est écrit",
                                    options.member));
        return report.exitCode();
    }
    std::vector<char> piece(ReadPiece);
    for (;;) {
        size_t got = 0;
        const bool ok = readAll(file.get(), piece.data(), piece.size(), got);
        if (!out.write(piece.data(), static_cast<std::streamsize>(got))) {
            report.fail(ExitCannotWrite, translate("impossible d'écrire sur la sortie standard"));
            return report.exitCode();
        }
        if (!ok) {
            report.fail(ExitReadFailed,
                        translateFormat("impossible de lire le membre '%1$s' : %2$s",
                                        options.member, errorReason(errno)));
            return report.exitCode();
        }
        if (got < piece.size()) {
            break;
        }
    }
    if (!out.flush()) {
        report.fail(ExitCannotWrite, translate("impossible d'écrire sur la sortie standard"));
    }
    return report.exitCode();
}

} // namespace

int run(const LsOptions& options, std::ostream& out, std::ostream& err) {
    Report report(err);
    if (isFolderMap(options.archive)) {
        return listFolderMap(options, out, report);
    }
    CommandArchive archive(options.archive, report);
    if (!archive.isOpen()) {
        return report.exitCode();
    }
    int missingCode = ExitSuccess;
    CutFailure cut = CutFailure::None;
    ArchiveFile* listfile = archive.member(ListfileName, &missingCode, &cut);
    if (listfile == nullptr) {
        report.fail(missingCode,
                    cut != CutFailure::None
                        ? translateFormat("'%1$s' est coupé : son %2$s ne peut pas être lu",
                                          options.archive, ListfileName)
                        : translateFormat("'%1$s' n'a pas de membre %2$s utilisable à lister",
                                          options.archive, ListfileName));
        return report.exitCode();
    }
    std::vector<uint8_t> content;
    if (!readWhole(listfile, MaxListfileSize, &content)) {
        report.fail(ExitReadFailed,
                    translateFormat("impossible de lire en entier le %1$s de '%2$s' (endommagé, ou "
                                    "sa taille de %3$s octets dépasse la limite)",
                                    ListfileName, options.archive,
                                    groupedNumber(getFileSize(listfile, nullptr))));
        return report.exitCode();
    }
    if (options.longFormat) {
        // TRANSLATORS: the column titles of "tolvane-cli ls -l", at most 10, 10, 8 and 6
        // characters.
        out << rightAligned(translate("taille"), 10) << ' '
            << rightAligned(translate("stockée"), 10) << ' '
            << rightAligned(translate("drapeaux"), 8) << ' ' << rightAligned(translate("masque"), 6)
            << "  " << translate("nom") << '\n';
    }
    for (const std::string& name : listfileNames(content)) {
        out << (options.longFormat ? describe(archive, name, report) : visibleText(name)) << '\n';
    }
    return report.exitCode();
}

int run(const CatOptions& options, std::ostream& out, std::ostream& err) {
    Report report(err);
    if (isFolderMap(options.archive)) {
        return catFolderMember(options, out, report);
    }
    CommandArchive archive(options.archive, report);
    if (!archive.isOpen()) {
        return report.exitCode();
    }
    if (isFileAt(options.outDescriptor, options.archive)) {
        report.fail(ExitCannotWrite,
                    translateFormat("la sortie standard est l'archive '%1$s' elle-même : rien "
                                    "n'est écrit",
                                    options.archive));
        return report.exitCode();
    }
    int missingCode = ExitSuccess;
    CutFailure cut = CutFailure::None;
    ArchiveFile* file = archive.member(options.member, &missingCode, &cut);
    if (file == nullptr) {
        report.fail(
            missingCode,
            cut == CutFailure::HashTable
                ? translateFormat("'%1$s' est coupé : le membre '%2$s' n'est pas dans la "
                                  "partie de sa table de hachage que le fichier contient",
                                  options.archive, options.member)
            : cut == CutFailure::Member
                ? translateFormat("'%1$s' est coupé : l'entrée du membre '%2$s' dépasse la "
                                  "fin du fichier",
                                  options.archive, options.member)
            : missingCode == ExitReadFailed
                ? translateFormat("le membre '%1$s' a une entrée inutilisable", options.member)
                : translateFormat("pas de membre '%1$s' dans l'archive", options.member));
        return report.exitCode();
    }
    const uint32_t size = getFileSize(file, nullptr);
    std::vector<uint8_t> piece(ReadPiece);
    uint32_t written = 0;
    while (written < size) {
        uint32_t bytesRead = 0;
        const bool ok = readFile(file, piece.data(), ReadPiece, &bytesRead, nullptr);
        if (!out.write(reinterpret_cast<const char*>(piece.data()), bytesRead)) {
            report.fail(ExitCannotWrite, translate("impossible d'écrire sur la sortie standard"));
            return report.exitCode();
        }
        written += bytesRead;
        if (!ok || bytesRead == 0) {
            const bool cutShort = !ok && lastCutFailure() == CutFailure::Member;
            report.fail(
                ExitReadFailed,
                cutShort && blockEntryPastEnd(file)
                    ? translateFormat("'%1$s' est coupé : l'entrée du membre '%2$s' dépasse "
                                      "la fin du fichier",
                                      options.archive, options.member)
                : cutShort
                    ? translateFormat("'%1$s' est coupé : le membre '%2$s' dépasse la fin "
                                      "du fichier (lecture arrêtée après %3$s octets sur "
                                      "%4$s)",
                                      options.archive, options.member, groupedNumber(written),
                                      groupedNumber(size))
                    : translateFormat("le membre '%1$s' est endommagé : lecture arrêtée "
                                      "après %2$s octets sur %3$s",
                                      options.member, groupedNumber(written), groupedNumber(size)));
            return report.exitCode();
        }
    }
    if (!out.flush()) {
        report.fail(ExitCannotWrite, translate("impossible d'écrire sur la sortie standard"));
    }
    return report.exitCode();
}

void addArchiveCommands(CommandLine& line) {
    auto ls = std::make_shared<LsOptions>();
    CLI::App* lsCommand = addCommand(
        line, "ls", translate("Lister les noms des membres du (listfile) d'une archive"), ls);
    lsCommand
        ->add_option("ARCHIVE", ls->archive,
                     translate("fichier de carte ou d'archive, ou carte en dossier"))
        ->required();
    lsCommand->add_flag("-l,--long", ls->longFormat,
                        translate("ajouter la taille, la taille stockée, les drapeaux et le masque "
                                  "de compression du premier secteur"));

    auto cat = std::make_shared<CatOptions>();
    cat->outDescriptor = line.outDescriptor;
    CLI::App* catCommand = addCommand(
        line, "cat", translate("Écrire les octets d'un membre sur la sortie standard"), cat);
    catCommand
        ->add_option("ARCHIVE", cat->archive,
                     translate("fichier de carte ou d'archive, ou carte en dossier"))
        ->required();
    catCommand
        ->add_option("MEMBER", cat->member,
                     translate("nom du membre tel que stocké, dossiers séparés par des barres "
                               "obliques inverses"))
        ->required();
}

} // namespace tolvane::cli
