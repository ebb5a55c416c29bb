#include "thumbnailer/thumbnail_png.h"

#include "mapinfo/png_encode.h"
#include "platform/i18n.h"
#include "thumbnailer/map_picture.h"

namespace tolvane {

tl::expected<std::string, std::string> mapThumbnailPng(const std::string& path, uint32_t size) {
    // The file manager reads the thumbnail back and stores it in its own cache: speed counts
    // more than size here.
    return mapThumbnailPicture(path, size).and_then([](const PreviewImage& picture) {
        return encodePng(picture, {PngAlpha::KeepWhereUsed, true})
            .map_error([](const std::string& encodingError) {
                return translateFormat("son image ne peut pas être codée en PNG : %1$s",
                                       encodingError);
            });
    });
}

} // namespace tolvane
