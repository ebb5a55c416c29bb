#include "shell/qt/previewpainting.h"

#include <QColor>
#include <QFontMetrics>
#include <QPainter>
#include <QPointF>
#include <algorithm>

namespace tolvane {
namespace {

// A marker's radii at scale 1, in minimap pixels: the disc in the player's colour, then the
// light rim and the dark rim around it.
constexpr double DiscRadius = 2.5;
constexpr double RimWidth = 1.0;

} // namespace

int pictureScale(const QRect& picture) {
    return std::max(1, std::min(picture.width() / MinimapWidth, picture.height() / MinimapHeight));
}

void paintStartMarkers(QPainter& painter, const QRect& picture,
                       std::span<const StartMarker> markers) {
    const double scale = pictureScale(picture);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (const StartMarker& marker : markers) {
        // The centre of the marker's minimap pixel.
        const QPointF centre(picture.left() + (marker.x + 0.5) * scale,
                             picture.top() + (marker.y + 0.5) * scale);
        const double disc = DiscRadius * scale;
        const double rim = RimWidth * scale;
        painter.setBrush(QColor(0, 0, 0));
        painter.drawEllipse(centre, disc + 2 * rim, disc + 2 * rim);
        painter.setBrush(QColor(255, 255, 255));
        painter.drawEllipse(centre, disc + rim, disc + rim);
        painter.setBrush(QColor(marker.red, marker.green, marker.blue));
        painter.drawEllipse(centre, disc, disc);
    }
    painter.restore();
}

void paintPictureNote(QPainter& painter, const QRect& picture, const QString& note) {
    if (note.isEmpty()) {
        return;
    }
    const QFontMetrics metrics = painter.fontMetrics();
    const QSize textSize = metrics.size(Qt::TextSingleLine, note);
    QRect box(QPoint(), textSize + QSize(16, 8));
    box.moveCenter(picture.center());
    painter.save();
    painter.fillRect(box, QColor(0, 0, 0, 190));
    painter.setPen(QColor(235, 235, 235));
    painter.drawText(box, Qt::AlignCenter, note);
    painter.restore();
}

QRect fittedRect(QSize size, const QRect& area) {
    if (size.isEmpty()) {
        return {};
    }
    const QSize fitted = size.scaled(area.size(), Qt::KeepAspectRatio);
    return QRect(QPoint(area.left() + (area.width() - fitted.width()) / 2,
                        area.top() + (area.height() - fitted.height()) / 2),
                 fitted);
}

} // namespace tolvane
