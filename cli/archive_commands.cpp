// The archive commands: ls (the names of an archive's "(listfile)") and cat (one member's
// bytes).

#include "archive/archive.h"
#include "archive/file_read.h"
#include "archive/listfile.h"
#include "cli/command_line.h"
#include "cli/report.h"
#include "platform/lasterror.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace tolvane::cli {

namespace {

constexpr char ListfileName[] = "(listfile)";
constexpr uint32_t ReadPiece = 1 << 16;
// The largest "(listfile)" ls takes: far beyond the names of any real archive.
constexpr size_t MaxListfileSize = 64u << 20;

// An archive opened for one command, closed with every file of it when the command ends: its
// files here, then the archive by its owner.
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
            report.fail(ExitNotAnArchive, "cannot open '" + path +
                                              "': " + std::strerror(errno != 0 ? errno : ENOENT));
        } else {
            report.fail(ExitNotAnArchive,
                        "'" + path + "' is not an MPQ archive: " + lastOpenRefusal());
        }
    }
    ~CommandArchive() {
        for (ArchiveFile* file : files_) {
            closeFile(file);
        }
    }
    CommandArchive(const CommandArchive&) = delete;
    CommandArchive& operator=(const CommandArchive&) = delete;

    bool isOpen() const { return static_cast<bool>(archive_); }

    // The member named name, or nullptr with the reason in *missingCode: ExitReadFailed for an
    // unusable entry, ExitMemberNotFound for none.
    ArchiveFile* member(const std::string& name, int* missingCode) {
        ArchiveFile* file = nullptr;
        if (openFile(name.c_str(), &file)) {
            files_.push_back(file);
            return file;
        }
        *missingCode = getLastError() == ErrorFileInvalid ? ExitReadFailed : ExitMemberNotFound;
        return nullptr;
    }

  private:
    OpenedArchive archive_;
    std::vector<ArchiveFile*> files_; // closed before archive_ goes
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
    while (content->size() < size) {
        uint32_t bytesRead = 0;
        const bool ok = readFile(file, piece.data(), ReadPiece, &bytesRead, nullptr);
        content->insert(content->end(), piece.begin(), piece.begin() + bytesRead);
        if (!ok || bytesRead == 0) {
            return false;
        }
    }
    return true;
}

// One line of ls -l; a member whose sectors cannot be described raises ExitReadFailed.
std::string describe(CommandArchive& archive, const std::string& name, Report& report) {
    int missingCode = ExitSuccess;
    ArchiveFile* file = archive.member(name, &missingCode);
    char line[128];
    if (file == nullptr) {
        std::snprintf(line, sizeof line, "%10s %10s %8s %4s  ", "-", "-", "-", "-");
        return line + name + (missingCode == ExitReadFailed ? "  (unusable entry)" : "  (missing)");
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
    std::snprintf(line, sizeof line, "%10" PRIu32 " %10" PRIu32 " %08" PRIX32 " %4s  ",
                  description.fileSize, description.storedSize, description.flags, mask);
    return line + name;
}

} // namespace

int run(const LsOptions& options, std::ostream& out, std::ostream& err) {
    Report report(err);
    CommandArchive archive(options.archive, report);
    if (!archive.isOpen()) {
        return report.exitCode();
    }
    int missingCode = ExitSuccess;
    ArchiveFile* listfile = archive.member(ListfileName, &missingCode);
    if (listfile == nullptr) {
        report.fail(missingCode,
                    "'" + options.archive + "' has no usable " + ListfileName + " member to list");
        return report.exitCode();
    }
    std::vector<uint8_t> content;
    if (!readWhole(listfile, MaxListfileSize, &content)) {
        report.fail(ExitReadFailed, std::string("cannot read ") + ListfileName + " of '" +
                                        options.archive + "' whole (damaged, or its size of " +
                                        std::to_string(getFileSize(listfile, nullptr)) +
                                        " bytes is past the limit)");
        return report.exitCode();
    }
    if (options.longFormat) {
        char header[64];
        std::snprintf(header, sizeof header, "%10s %10s %8s %4s  %s\n", "size", "stored", "flags",
                      "mask", "name");
        out << header;
    }
    for (const std::string& name : listfileNames(content)) {
        out << (options.longFormat ? describe(archive, name, report) : name) << '\n';
    }
    return report.exitCode();
}

int run(const CatOptions& options, std::ostream& out, std::ostream& err) {
    Report report(err);
    CommandArchive archive(options.archive, report);
    if (!archive.isOpen()) {
        return report.exitCode();
    }
    int missingCode = ExitSuccess;
    ArchiveFile* file = archive.member(options.member, &missingCode);
    if (file == nullptr) {
        report.fail(missingCode, missingCode == ExitReadFailed
                                     ? "member '" + options.member + "' has an unusable entry"
                                     : "no member '" + options.member + "' in the archive");
        return report.exitCode();
    }
    const uint32_t size = getFileSize(file, nullptr);
    std::vector<uint8_t> piece(ReadPiece);
    uint32_t written = 0;
    while (written < size) {
        uint32_t bytesRead = 0;
        const bool ok = readFile(file, piece.data(), ReadPiece, &bytesRead, nullptr);
        if (!out.write(reinterpret_cast<const char*>(piece.data()), bytesRead)) {
            report.fail(ExitCannotWrite, "cannot write to standard output");
            return report.exitCode();
        }
        written += bytesRead;
        if (!ok || bytesRead == 0) {
            report.fail(ExitReadFailed,
                        "member '" + options.member + "' is damaged: read stopped after " +
                            std::to_string(written) + " of " + std::to_string(size) + " bytes");
            return report.exitCode();
        }
    }
    if (!out.flush()) {
        report.fail(ExitCannotWrite, "cannot write to standard output");
    }
    return report.exitCode();
}

void addArchiveCommands(CommandLine& line) {
    auto ls = std::make_shared<LsOptions>();
    CLI::App* lsCommand =
        addCommand(line, "ls", "List the member names of an archive's (listfile)", ls);
    lsCommand->add_option("ARCHIVE", ls->archive, "map or archive file")->required();
    lsCommand->add_flag("-l,--long", ls->longFormat,
                        "add size, stored size, flags and the first sector's compression mask");

    auto cat = std::make_shared<CatOptions>();
    CLI::App* catCommand =
        addCommand(line, "cat", "Write one member's bytes to standard output", cat);
    catCommand->add_option("ARCHIVE", cat->archive, "map or archive file")->required();
    catCommand
        ->add_option("MEMBER", cat->member,
                     "member name as stored, folders separated by backslashes")
        ->required();
}

} // namespace tolvane::cli
