#include "thumbnailer/thumbnail_png.h"

#include "mapinfo/png_encode.h"
#include "platform/i18n.h"
#include "thumbnailer/map_picture.h"

namespace tolvane {

std::optional<std::string> mapThumbnailPng(const std::string& path, uint32_t size,
                                           std::string* reason) {
    const std::optional<PreviewImage> picture = mapThumbnailPicture(path, size, reason);
    if (!picture) {
        return std::nullopt;
    }
    // The file manager reads the thumbnail back and stores it in its own cache: speed counts
    // more than size here.
    std::string encodingError;
    std::optional<std::string> png =
        encodePng(*picture, {PngAlpha::KeepWhereUsed, true}, &encodingError);
    if (!png) {
        *reason = translateFormat("son image ne peut pas être codée en PNG : %1$s", encodingError);
    }
    return png;
}

} // namespace tolvane
