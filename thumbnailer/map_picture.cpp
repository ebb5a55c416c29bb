#include "thumbnailer/map_picture.h"

#include "archive/archive.h"
#include "mapinfo/map_source.h"
#include "mapinfo/member_names.h"
#include "mapinfo/member_reader.h"
#include "mapinfo/minimap.h"
#include "mapinfo/preview_readers.h"
#include "platform/error_reason.h"
#include "platform/filesystem.h"
#include "platform/i18n.h"
#include "thumbnailer/area_scale.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace tolvane {
namespace {

// A name under which the open file opens again, whatever becomes of path meanwhile: its entry
// in /proc/self/fd, or path itself where /proc is not mounted.
std::string reopenName(const Descriptor& file, const std::string& path) {
    std::string name = "/proc/self/fd/" + std::to_string(file.get());
    return ::access(name.c_str(), R_OK) == 0 ? name : path;
}

bool isBlack(const MinimapImage& image) {
    for (size_t i = 0; i < MinimapImage::ByteCount; i += MinimapImage::BytesPerPixel) {
        if (image.pixels[i] != 0 || image.pixels[i + 1] != 0 || image.pixels[i + 2] != 0) {
            return false;
        }
    }
    return true;
}

using Picture = tl::expected<PreviewImage, std::string>;

// Says why there is no picture.
tl::unexpected<std::string> none(std::string why) {
    return tl::unexpected(std::move(why));
}

// The minimap with its start markers, as the window shows it. None when either member is
// there but damaged (not read whole, cut, or a minimap that does not decode cleanly), and when
// nothing is drawn at all (no minimap and no marker, or none found in a file cut short).
Picture readMinimapPicture(const MapSource& source) {
    MemberState blpState = MemberState::Absent;
    MemberState mmpState = MemberState::Absent;
    std::optional<MemberBlock> blp = readMember(source, MinimapMember, 0, &blpState);
    const std::optional<MemberBlock> mmp = readMember(source, StartIconsMember, 1, &mmpState);
    if (blpState == MemberState::Damaged || blpState == MemberState::Refused) {
        return none(translate("sa minicarte (war3mapMap.blp) ne peut pas être lue en entier"));
    }
    if (mmpState == MemberState::Damaged || mmpState == MemberState::Refused) {
        return none(
            translate("ses positions de départ (war3map.mmp) ne peuvent pas être lues en entier"));
    }
    if (blpState == MemberState::Cut) {
        return none(translate("le fichier est coupé : il s'arrête avant les données de sa "
                              "minicarte (war3mapMap.blp)"));
    }
    if (mmpState == MemberState::Cut) {
        return none(translate("le fichier est coupé : il s'arrête avant les données de ses "
                              "positions de départ (war3map.mmp)"));
    }
    if (blp && blp->count == 0) {
        return none(translate("sa minicarte (war3mapMap.blp) est vide (0 octet)"));
    }
    auto image = std::make_unique<MinimapImage>();
    if (blp && !decodePreview(blp->bytes, blp->count, *image).has_value()) {
        return none(translate("sa minicarte (war3mapMap.blp) ne se décode pas"));
    }
    if (mmp) {
        drawStartMarkers(mmp->bytes, *image);
    }
    if (isBlack(*image)) {
        if (blp) {
            return none(translate("sa minicarte est entièrement noire et elle n'a aucune "
                                  "position de départ"));
        }
        if (blpState == MemberState::Unreached || mmpState == MemberState::Unreached) {
            return none(translate("le fichier est coupé : ni minicarte ni position de "
                                  "départ ne se trouvent dans la partie de sa table de "
                                  "hachage qu'il contient"));
        }
        return none(translate("elle n'a ni minicarte ni position de départ : ce n'est pas "
                              "une carte"));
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

// Why the minimap gave no picture, after what is wrong with the custom preview when it is there.
std::string withCustomFault(const std::optional<MemberFault>& customFault, std::string reason) {
    if (!customFault) {
        return reason;
    }
    switch (*customFault) {
    case MemberFault::Missing:
        break;
    case MemberFault::Unreadable:
        return translateFormat("son aperçu personnalisé (war3mapPreview.tga) ne peut pas être "
                               "lu en entier, et %1$s",
                               reason);
    case MemberFault::Empty:
        return translateFormat("son aperçu personnalisé (war3mapPreview.tga) est vide (0 "
                               "octet), et %1$s",
                               reason);
    case MemberFault::Cut:
        return translateFormat("les données de son aperçu personnalisé (war3mapPreview.tga) "
                               "dépassent la fin du fichier, et %1$s",
                               reason);
    case MemberFault::Undecodable:
        return translateFormat("son aperçu personnalisé (war3mapPreview.tga) n'est pas une "
                               "image TGA qui se décode, et %1$s",
                               reason);
    }
    return reason;
}

// The custom preview when the map has one that decodes, else the minimap.
Picture readPicture(const MapSource& source) {
    CustomPreview custom = readCustomPreviewMember(source);
    if (custom.picture) {
        ignoreUnusedAlpha(*custom.picture);
        return std::move(*custom.picture);
    }
    Picture minimap = readMinimapPicture(source);
    if (!minimap) {
        return none(withCustomFault(custom.fault, std::move(minimap.error())));
    }
    return minimap;
}

} // namespace

Picture readMapPicture(const std::string& path) {
    // Nothing but a regular file is opened, and the open never waits on a special file.
    const Descriptor file(openRegularFile(path.c_str(), O_RDONLY));
    if (!file.valid()) {
        return none(errno == EISDIR ? translate("c'est un dossier")
                    : errno == EINVAL
                        ? translate("ce n'est pas un fichier ordinaire (un FIFO, une "
                                    "socket ou un périphérique)")
                        : translateFormat("il ne peut pas être ouvert : %1$s", errorReason(errno)));
    }
    const MapSource archive(reopenName(file, path).c_str());
    if (!archive) {
        return none(translateFormat("ce n'est pas une archive MPQ : %1$s", lastOpenRefusal()));
    }
    return readPicture(archive);
}

Picture mapThumbnailPicture(const std::string& path, uint32_t size) {
    if (size == 0) {
        return none(translate("une vignette de taille 0 ne montre rien"));
    }
    return readMapPicture(path).map(
        [size](const PreviewImage& picture) { return scaleToFit(picture, size); });
}

} // namespace tolvane
