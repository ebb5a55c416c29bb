#include "mapinfo/preview_readers.h"

#include "archive/archive.h"
#include "mapinfo/member_names.h"
#include "mapinfo/tga_decode.h"

#include <memory>
#include <span>

namespace tolvane {
namespace {

// Runs read over the archive at mapPath, open for the call; none when it does not open.
template <typename Read> std::optional<PreviewImage> withArchive(const char* mapPath, Read read) {
    const OpenedArchive archive(mapPath);
    if (!archive) {
        return std::nullopt;
    }
    return read(*archive);
}

} // namespace

PictureState pictureState(MemberState state, size_t memberSize, bool decoded) {
    if (state == MemberState::Absent || state == MemberState::Unreached ||
        (state == MemberState::Whole && memberSize == 0)) {
        return PictureState::Absent;
    }
    return state == MemberState::Whole && decoded ? PictureState::Shown : PictureState::Unreadable;
}

std::optional<PreviewImage> readCustomPreviewMember(Archive& archive, MemberState* state,
                                                    PictureState* picture,
                                                    std::optional<MemberFault>* fault) {
    MemberState fared = MemberState::Absent;
    std::optional<PreviewImage> image;
    const std::optional<MemberBlock> tga = readMember(archive, CustomPreviewMember, 0, &fared);
    const bool empty = fared == MemberState::Whole && tga->count == 0;
    if (fared == MemberState::Whole && !empty) {
        image = decodeTga(std::span(tga->bytes).first(tga->count));
    }
    if (picture != nullptr) {
        *picture = pictureState(fared, tga ? tga->bytes.size() : 0, image.has_value());
    }
    if (fault != nullptr) {
        *fault = fared == MemberState::Damaged           ? std::optional(MemberFault::Unreadable)
                 : fared == MemberState::Cut             ? std::optional(MemberFault::Cut)
                 : empty                                 ? std::optional(MemberFault::Empty)
                 : fared == MemberState::Whole && !image ? std::optional(MemberFault::Undecodable)
                                                         : std::nullopt;
    }
    if (fared == MemberState::Whole && !image) {
        fared = MemberState::Damaged;
    }
    if (state != nullptr) {
        *state = fared;
    }
    return image;
}

std::optional<PreviewImage> readCustomPreview(const char* mapPath) {
    return withArchive(mapPath, [](Archive& archive) { return readCustomPreviewMember(archive); });
}

std::optional<PreviewImage> readMinimapPreview(const char* mapPath) {
    return withArchive(mapPath, [](Archive& archive) -> std::optional<PreviewImage> {
        std::optional<MemberBlock> blp = readMember(archive, MinimapMember, 0);
        auto image = std::make_unique<MinimapImage>();
        if (!blp || !decodePreview(blp->bytes, blp->count, *image)) {
            return std::nullopt;
        }
        if (const std::optional<MemberBlock> mmp = readMember(archive, StartIconsMember, 1)) {
            drawStartMarkers(mmp->bytes, *image);
        }
        return toPreviewImage(*image);
    });
}

PreviewImage toPreviewImage(const MinimapImage& image) {
    PreviewImage picture;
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

} // namespace tolvane
