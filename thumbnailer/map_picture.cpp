#include "thumbnailer/map_picture.h"

#include "archive/archive.h"
#include "mapinfo/member_reader.h"
#include "mapinfo/minimap.h"
#include "mapinfo/preview_readers.h"

#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvane {
namespace {

// A regular file opened for reading, closed when it goes; not open when path names anything
// else. Nothing but a regular file is ever opened: the type is checked first, and the open
// does not wait (a FIFO swapped in meanwhile opens at once and is refused by the second check).
class RegularFile {
  public:
    explicit RegularFile(const std::string& path) {
        struct stat named {};
        if (::stat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) {
            return;
        }
        descriptor_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        struct stat opened {};
        if (descriptor_ >= 0 && (::fstat(descriptor_, &opened) != 0 || !S_ISREG(opened.st_mode))) {
            ::close(descriptor_);
            descriptor_ = -1;
        }
    }
    ~RegularFile() {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
    }
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    bool isOpen() const { return descriptor_ >= 0; }

    // A name under which this very file opens again, whatever becomes of path meanwhile: its
    // entry in /proc/self/fd, or path itself where /proc is not mounted.
    std::string reopenName(const std::string& path) const {
        std::string name = "/proc/self/fd/" + std::to_string(descriptor_);
        return ::access(name.c_str(), R_OK) == 0 ? name : path;
    }

  private:
    int descriptor_ = -1;
};

bool isBlack(const MinimapImage& image) {
    for (size_t i = 0; i < MinimapImage::ByteCount; i += MinimapImage::BytesPerPixel) {
        if (image.pixels[i] != 0 || image.pixels[i + 1] != 0 || image.pixels[i + 2] != 0) {
            return false;
        }
    }
    return true;
}

// The minimap with its start markers, as the window shows it. None when either member is
// there but damaged (not read whole, or a minimap that does not decode cleanly), and when
// nothing is drawn at all (no minimap and no marker).
std::optional<PreviewImage> readMinimapPicture(Archive& archive) {
    MemberState blpState = MemberState::Absent;
    MemberState mmpState = MemberState::Absent;
    std::optional<MemberBlock> blp = readMember(archive, "war3mapMap.blp", 0, &blpState);
    const std::optional<MemberBlock> mmp = readMember(archive, "war3map.mmp", 1, &mmpState);
    if (blpState == MemberState::Damaged || mmpState == MemberState::Damaged) {
        return std::nullopt;
    }
    auto image = std::make_unique<MinimapImage>();
    if (blp && !decodePreview(blp->bytes, blp->count, *image)) {
        return std::nullopt;
    }
    if (mmp) {
        drawStartMarkers(mmp->bytes, *image);
    }
    if (isBlack(*image)) {
        return std::nullopt;
    }
    return toPreviewImage(*image);
}

// A 32-bit picture whose alpha is 0 everywhere has an unused alpha channel, not an invisible
// picture: it is shown opaque.
void ignoreUnusedAlpha(PreviewImage& picture) {
    std::vector<uint8_t>& pixels = picture.pixels;
    for (size_t i = 3; i < pixels.size(); i += PreviewImage::BytesPerPixel) {
        if (pixels[i] != 0) {
            return;
        }
    }
    for (size_t i = 3; i < pixels.size(); i += PreviewImage::BytesPerPixel) {
        pixels[i] = 0xFF;
    }
}

// The custom preview when the map has one, else the minimap; none when the custom preview is
// there but damaged.
std::optional<PreviewImage> readPicture(Archive& archive) {
    MemberState customState = MemberState::Absent;
    if (std::optional<PreviewImage> custom = readCustomPreviewMember(archive, &customState)) {
        ignoreUnusedAlpha(*custom);
        return custom;
    }
    if (customState == MemberState::Damaged) {
        return std::nullopt;
    }
    return readMinimapPicture(archive);
}

} // namespace

std::optional<PreviewImage> readMapPicture(const std::string& path) {
    const RegularFile file(path);
    if (!file.isOpen()) {
        return std::nullopt;
    }
    Archive* archive = nullptr;
    if (!openArchive(file.reopenName(path).c_str(), 0, 0, &archive)) {
        return std::nullopt;
    }
    std::optional<PreviewImage> picture = readPicture(*archive);
    closeArchive(archive);
    return picture;
}

} // namespace tolvane
