// The archive commands: ls (the names of an archive's "(listfile)") and cat (one member's
// bytes to standard output).

#include "archive/archive.h"
#include "archive/file_read.h"
#include "archive/listfile.h"
#include "cli/cli_context.h"
#include "platform/lasterror.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace tolvane::cli {

namespace {

constexpr char ListfileName[] = "(listfile)";
constexpr uint32_t ReadPiece = 1 << 16;
// The largest "(listfile)" ls takes: far beyond the names of any real archive.
constexpr size_t MaxListfileSize = 64u << 20;

// An archive opened for one command, closed with every file of it when the command ends.
class OpenedArchive {
  public:
    // Opens path; on failure says why on standard error and leaves isOpen() false.
    explicit OpenedArchive(const std::string& path) {
        if (!isRegularFileOrComplain(path)) {
            return;
        }
        errno = 0;
        if (openArchive(path.c_str(), 0, 0, &archive_)) {
            return;
        }
        archive_ = nullptr;
        if (getLastError() == ErrorFileNotFound) {
            complain("cannot open '" + path + "': " + std::strerror(errno != 0 ? errno : ENOENT));
        } else {
            complain("'" + path + "' is not an MPQ archive: " + lastOpenRefusal());
        }
    }
    ~OpenedArchive() {
        for (ArchiveFile* file : files_) {
            closeFile(file);
        }
        if (archive_ != nullptr) {
            closeArchive(archive_);
        }
    }
    OpenedArchive(const OpenedArchive&) = delete;
    OpenedArchive& operator=(const OpenedArchive&) = delete;

    bool isOpen() const { return archive_ != nullptr; }

    // The member named name, or nullptr (with the reason in *exitCode and on standard error
    // when complainIfMissing).
    ArchiveFile* member(const std::string& name, int* exitCode, bool complainIfMissing = true) {
        ArchiveFile* file = nullptr;
        if (openFile(name.c_str(), &file)) {
            files_.push_back(file);
            return file;
        }
        const bool unusable = getLastError() == ErrorFileInvalid;
        *exitCode = unusable ? ExitReadFailed : ExitMemberNotFound;
        if (complainIfMissing) {
            complain(unusable ? "member '" + name + "' has an unusable entry"
                              : "no member '" + name + "' in the archive");
        }
        return nullptr;
    }

  private:
    Archive* archive_ = nullptr;
    std::vector<ArchiveFile*> files_;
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

std::string describe(OpenedArchive& archive, const std::string& name, int* exitCode) {
    int memberCode = ExitSuccess;
    ArchiveFile* file = archive.member(name, &memberCode, false);
    char line[128];
    if (file == nullptr) {
        std::snprintf(line, sizeof line, "%10s %10s %8s %4s  ", "-", "-", "-", "-");
        return line + name + (memberCode == ExitReadFailed ? "  (unusable entry)" : "  (missing)");
    }
    MemberDescription description;
    const bool described = describeMember(*file, &description);
    char mask[8] = "-";
    if (!described) {
        std::snprintf(mask, sizeof mask, "?");
        *exitCode = ExitReadFailed;
    } else if (description.firstSectorMask) {
        std::snprintf(mask, sizeof mask, "0x%02X", *description.firstSectorMask);
    }
    std::snprintf(line, sizeof line, "%10" PRIu32 " %10" PRIu32 " %08" PRIX32 " %4s  ",
                  description.fileSize, description.storedSize, description.flags, mask);
    return line + name;
}

int listArchive(const std::string& path, bool longFormat) {
    OpenedArchive archive(path);
    if (!archive.isOpen()) {
        return ExitNotAnArchive;
    }
    int exitCode = ExitSuccess;
    ArchiveFile* listfile = archive.member(ListfileName, &exitCode, false);
    if (listfile == nullptr) {
        complain("'" + path + "' has no usable " + ListfileName + " member to list");
        return exitCode;
    }
    std::vector<uint8_t> content;
    if (!readWhole(listfile, MaxListfileSize, &content)) {
        complain(std::string("cannot read ") + ListfileName + " of '" + path +
                 "' whole (damaged, or its size of " +
                 std::to_string(getFileSize(listfile, nullptr)) + " bytes is past the limit)");
        return ExitReadFailed;
    }
    if (longFormat) {
        std::printf("%10s %10s %8s %4s  %s\n", "size", "stored", "flags", "mask", "name");
    }
    for (const std::string& name : listfileNames(content)) {
        const std::string line = longFormat ? describe(archive, name, &exitCode) : name;
        std::printf("%s\n", line.c_str());
    }
    return exitCode;
}

int catMember(const std::string& path, const std::string& name) {
    OpenedArchive archive(path);
    if (!archive.isOpen()) {
        return ExitNotAnArchive;
    }
    int exitCode = ExitSuccess;
    ArchiveFile* file = archive.member(name, &exitCode);
    if (file == nullptr) {
        return exitCode;
    }
    const uint32_t size = getFileSize(file, nullptr);
    std::vector<uint8_t> piece(ReadPiece);
    uint32_t written = 0;
    while (written < size) {
        uint32_t bytesRead = 0;
        const bool ok = readFile(file, piece.data(), ReadPiece, &bytesRead, nullptr);
        if (std::fwrite(piece.data(), 1, bytesRead, stdout) != bytesRead) {
            complain("cannot write to standard output");
            return ExitCannotWrite;
        }
        written += bytesRead;
        if (!ok || bytesRead == 0) {
            complain("member '" + name + "' is damaged: read stopped after " +
                     std::to_string(written) + " of " + std::to_string(size) + " bytes");
            return ExitReadFailed;
        }
    }
    if (std::fflush(stdout) != 0) {
        complain("cannot write to standard output");
        return ExitCannotWrite;
    }
    return ExitSuccess;
}

} // namespace

void complain(const std::string& message) {
    std::fprintf(stderr, "tolvane-cli: %s\n", message.c_str());
}

bool isRegularFileOrComplain(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        complain("cannot open '" + path + "': " + std::strerror(errno));
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        complain("'" + path + "' is not a regular file (" +
                 (S_ISDIR(status.st_mode) ? "a folder" : "a FIFO, socket or device") + ")");
        return false;
    }
    return true;
}

void registerArchiveCommands(CLI::App& app, CliContext& context) {
    struct Arguments {
        std::string archive;
        std::string member;
        bool longFormat = false;
    };
    auto arguments = std::make_shared<Arguments>();

    CLI::App* ls = app.add_subcommand("ls", "List the member names of an archive's (listfile)");
    ls->add_option("ARCHIVE", arguments->archive, "map or archive file")->required();
    ls->add_flag("-l,--long", arguments->longFormat,
                 "add size, stored size, flags and the first sector's compression mask");
    ls->callback([arguments, &context] {
        context.exitCode = listArchive(arguments->archive, arguments->longFormat);
    });

    CLI::App* cat = app.add_subcommand("cat", "Write one member's bytes to standard output");
    cat->add_option("ARCHIVE", arguments->archive, "map or archive file")->required();
    cat->add_option("MEMBER", arguments->member,
                    "member name as stored, folders separated by backslashes")
        ->required();
    cat->callback([arguments, &context] {
        context.exitCode = catMember(arguments->archive, arguments->member);
    });
}

} // namespace tolvane::cli
