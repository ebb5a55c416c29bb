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
#include <vector>

namespace tolvane::cli {

namespace {

constexpr char kListfileName[] = "(listfile)";
constexpr uint32_t kCatPiece = 1 << 16;

void complain(const std::string& message) {
    std::fprintf(stderr, "tolvane-cli: %s\n", message.c_str());
}

// An archive opened for one command, closed with every file of it when the command ends.
class OpenedArchive {
  public:
    // Opens path; on failure says why on standard error and leaves isOpen() false.
    explicit OpenedArchive(const std::string& path) {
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

// Reads file whole; false when the read fails or comes back short.
bool readWhole(ArchiveFile* file, std::vector<uint8_t>* content) {
    const uint32_t size = getFileSize(file, nullptr);
    content->assign(size_t{size} + 1, 0); // never empty, so data() is a buffer
    uint32_t bytesRead = 0;
    const bool ok = readFile(file, content->data(), size, &bytesRead, nullptr) && bytesRead == size;
    content->resize(bytesRead);
    return ok;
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
    ArchiveFile* listfile = archive.member(kListfileName, &exitCode, false);
    if (listfile == nullptr) {
        complain("'" + path + "' has no usable " + kListfileName + " member to list");
        return exitCode;
    }
    std::vector<uint8_t> content;
    if (!readWhole(listfile, &content)) {
        complain(std::string("cannot read ") + kListfileName + " of '" + path + "'");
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
    std::vector<uint8_t> piece(kCatPiece);
    uint32_t written = 0;
    while (written < size) {
        uint32_t bytesRead = 0;
        const bool ok = readFile(file, piece.data(), kCatPiece, &bytesRead, nullptr);
        if (std::fwrite(piece.data(), 1, bytesRead, stdout) != bytesRead) {
            complain("cannot write to standard output");
            return ExitReadFailed;
        }
        written += bytesRead;
        if (!ok || bytesRead == 0) {
            complain("member '" + name + "' is damaged: read stopped after " +
                     std::to_string(written) + " of " + std::to_string(size) + " bytes");
            return ExitReadFailed;
        }
    }
    return std::fflush(stdout) == 0 ? ExitSuccess : ExitReadFailed;
}

} // namespace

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
