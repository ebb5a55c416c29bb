#include "mapinfo/preview_readers.h"

#include "archive/archive.h"
#include "mapinfo/member_names.h"
#include "mapinfo/tga_decode.h"

#include <span>

namespace tolvane {

PictureState pictureState(MemberState state, size_t memberSize, bool decoded) {
    if (state == MemberState::Absent || state == MemberState::Unreached ||
        (state == MemberState::Whole && memberSize == 0)) {
        return PictureState::Absent;
    }
    return state == MemberState::Whole && decoded ? PictureState::Shown : PictureState::Unreadable;
}

CustomPreview readCustomPreviewMember(const MapSource& source) {
    CustomPreview custom;
    const std::optional<MemberBlock> tga =
        readMember(source, CustomPreviewMember, 0, &custom.member);
    const MemberState fared = custom.member;
    const bool empty = fared == MemberState::Whole && tga->count == 0;
    if (fared == MemberState::Whole && !empty) {
        custom.picture = decodeTga(std::span(tga->bytes).first(tga->count));
    }
    const bool decoded = custom.picture.has_value();
    custom.shown = pictureState(fared, tga ? tga->bytes.size() : 0, decoded);
    custom.fault = fared == MemberState::Damaged || fared == MemberState::Refused
                       ? std::optional(MemberFault::Unreadable)
                   : fared == MemberState::Cut ? std::optional(MemberFault::Cut)
                   : empty                     ? std::optional(MemberFault::Empty)
                   : fared == MemberState::Whole && !decoded
                       ? std::optional(MemberFault::Undecodable)
                       : std::nullopt;
    if (fared == MemberState::Whole && !decoded) {
        custom.member = MemberState::Damaged;
    }
    return custom;
}

PreviewImage toPreviewImage(const MinimapImage& image) {
    PreviewImage picture;
    picture.width = MinimapImage::Width;
    picture.height = MinimapImage::Height;
    picture.pixels.resize(MinimapImage::ByteCount);
    for (size_t i = 0; i < MinimapImage::ByteCount; i += MinimapImage::BytesPerPixel) {
        // Bytes 10, 20, 30 (blue, green, red) become 30, 20, 10, 255; the reserved fourth byte is
        // not carried over.
        picture.pixels[i] = image.pixels[i + 2];
        picture.pixels[i + 1] = image.pixels[i + 1];
        picture.pixels[i + 2] = image.pixels[i];
        picture.pixels[i + 3] = 0xFF;
    }
    return picture;
}

} // namespace tolvane
