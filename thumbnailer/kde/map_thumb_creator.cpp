// The thumbnail plugin of map files for KDE's thumbnail worker (Dolphin, the file dialogs):
// the picture tolvane-thumbnailer draws for every other file manager, handed over as a QImage.

#include "thumbnailer/map_picture.h"

#include <QFile>
#include <QImage>
#include <QString>
#include <algorithm>
#include <kio/thumbcreator.h>
#include <optional>
#include <string>

namespace {

class MapThumbCreator : public ThumbCreator {
  public:
    // The map's picture scaled to fit width x height (never enlarged); false, img untouched,
    // for a file that gives none.
    bool create(const QString& path, int width, int height, QImage& img) override {
        const int size = std::min(width, height);
        if (size <= 0) {
            return false;
        }
        const tl::expected<tolvane::PreviewImage, std::string> picture =
            tolvane::mapThumbnailPicture(QFile::encodeName(path).toStdString(),
                                         static_cast<uint32_t>(size));
        if (!picture) {
            return false;
        }
        const int pictureWidth = static_cast<int>(picture->width);
        const int pictureHeight = static_cast<int>(picture->height);
        // A view of the picture's bytes, copied into an image of its own.
        img = QImage(picture->pixels.data(), pictureWidth, pictureHeight,
                     pictureWidth * static_cast<int>(tolvane::PreviewImage::BytesPerPixel),
                     QImage::Format_RGBA8888)
                  .copy();
        return true;
    }
};

} // namespace

extern "C" Q_DECL_EXPORT ThumbCreator* new_creator() {
    return new MapThumbCreator;
}
