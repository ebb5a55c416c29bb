#include "thumbnailer/map_picture.h"

#include "archive/archive.h"
#include "mapinfo/member_reader.h"
#include "mapinfo/minimap.h"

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

// The minimap and its start markers, read from the archive at archivePath as the window reads
// them. False when the file does not open as an archive, or when either member is there but
// cannot be read whole (a damaged map, whose picture would be partly missing).
bool readMinimap(const std::string& archivePath, MinimapImage& image) {
    Archive* archive = nullptr;
    if (!openArchive(archivePath.c_str(), 0, 0, &archive)) {
        return false;
    }
    std::optional<MemberBlock> preview = readMember(*archive, "war3mapMap.blp", 0);
    const std::optional<MemberBlock> mmp = readMember(*archive, "war3map.mmp", 1);
    closeArchive(archive);
    if ((preview && !preview->readSucceeded) || (mmp && !mmp->readSucceeded)) {
        return false;
    }
    if (preview) {
        decodePreview(preview->bytes, preview->count, image);
    }
    if (mmp) {
        drawStartMarkers(mmp->bytes, image);
    }
    return true;
}

bool isBlack(const MinimapImage& image) {
    for (size_t i = 0; i < MinimapImage::ByteCount; i += MinimapImage::BytesPerPixel) {
        if (image.pixels[i] != 0 || image.pixels[i + 1] != 0 || image.pixels[i + 2] != 0) {
            return false;
        }
    }
    return true;
}

// Blue, green, red, reserved becomes red, green, blue, opaque.
RgbaImage toRgba(const MinimapImage& image) {
    RgbaImage picture;
    picture.width = MinimapImage::Width;
    picture.height = MinimapImage::Height;
    picture.pixels.resize(MinimapImage::ByteCount);
    for (size_t i = 0; i < MinimapImage::ByteCount; i += MinimapImage::BytesPerPixel) {
        picture.pixels[i] = image.pixels[i + 2];
        picture.pixels[i + 1] = image.pixels[i + 1];
        picture.pixels[i + 2] = image.pixels[i];
        picture.pixels[i + 3] = 0xFF;
    }
    return picture;
}

} // namespace

std::optional<RgbaImage> readMapPicture(const std::string& path) {
    const RegularFile file(path);
    if (!file.isOpen()) {
        return std::nullopt;
    }
    auto minimap = std::make_unique<MinimapImage>();
    if (!readMinimap(file.reopenName(path), *minimap) || isBlack(*minimap)) {
        return std::nullopt;
    }
    return toRgba(*minimap);
}

} // namespace tolvane
