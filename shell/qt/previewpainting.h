#pragma once

#include "shell/windowsystem.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <span>

class QPainter;

namespace tolvane {

// What the preview area paints over its picture, in terms of the picture's rectangle: the
// 256 x 256 minimap is shown scaled to that rectangle, by a whole factor.

// The whole factor by which the minimap is shown in picture, at least 1.
int pictureScale(const QRect& picture);

// The start markers over the minimap shown in picture. Each is a disc in its player's colour
// inside a light rim and a dark rim, so that it reads on dark and light ground alike; disc
// and rims grow with pictureScale.
void paintStartMarkers(QPainter& painter, const QRect& picture,
                       std::span<const StartMarker> markers);

// The note saying why the picture is empty, in light text on a dark box centred on picture.
void paintPictureNote(QPainter& painter, const QRect& picture, const QString& note);

// Where a picture of the given size is shown within area: as large as fits, its proportions
// kept, centred.
QRect fittedRect(QSize size, const QRect& area);

} // namespace tolvane
