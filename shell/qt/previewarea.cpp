#include "shell/qt/previewarea.h"

#include "shell/qt/previewpainting.h"
#include "shell/qt/uitext.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <utility>

namespace tolvane {

PreviewArea::PreviewArea(QWidget* parent)
    : QWidget(parent), minimap_(MinimapWidth, MinimapHeight, QImage::Format_RGB32) {
    minimap_.fill(Qt::black);
}

void PreviewArea::setPlaces(const QRect& picture, const QRect& caption) {
    picture_ = picture;
    caption_ = caption;
    update();
}

void PreviewArea::setMinimap(const uint8_t* pixels) {
    constexpr int rowBytes = MinimapWidth * 4;
    for (int y = 0; y < MinimapHeight; ++y) {
        uint8_t* row = minimap_.scanLine(y);
        std::copy(pixels + y * rowBytes, pixels + (y + 1) * rowBytes, row);
        for (int x = 0; x < MinimapWidth; ++x) {
            row[x * 4 + 3] = 0xFF; // the reserved byte: the image is opaque
        }
    }
    update();
}

void PreviewArea::setMinimapDetails(std::vector<StartMarker> markers, const QString& note) {
    markers_ = std::move(markers);
    minimapNote_ = note;
    update();
}

void PreviewArea::setCustomPreview(const uint8_t* pixels, int width, int height,
                                   const QString& note) {
    customPreview_ = QImage();
    if (pixels != nullptr && width > 0 && height > 0) {
        // Shown opaque, as the game shows it: many previews carry an alpha of 0 throughout.
        customPreview_ = QImage(pixels, width, height, width * 4, QImage::Format_RGBX8888).copy();
    }
    customNote_ = customPreview_.isNull() ? note : QString();
    hasCustom_ = !customPreview_.isNull() || !customNote_.isEmpty();
    update();
}

void PreviewArea::setPreviewChoice(bool customPreview) {
    customChosen_ = customPreview;
    update();
}

QString PreviewArea::previewHint() const {
    if (!hasCustom_) {
        return {};
    }
    return showingCustomPreview() ? uiText("Minimap : clic ou F4")
                                  : uiText("Aperçu personnalisé : clic ou F4");
}

QString PreviewArea::previewNote() const {
    return showingCustomPreview() ? customNote_ : minimapNote_;
}

void PreviewArea::switchPreview() {
    if (!hasCustom_) {
        return;
    }
    customChosen_ = !customChosen_;
    update();
    emit previewChoice(customChosen_);
}

// A repaint asks the logic for nothing.
void PreviewArea::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (showingCustomPreview()) {
        painter.fillRect(picture_, Qt::black);
        if (!customPreview_.isNull()) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(fittedRect(customPreview_.size(), picture_), customPreview_);
        }
    } else {
        // Whole multiples of the minimap's own pixels, without smoothing.
        painter.drawImage(picture_, minimap_);
        paintStartMarkers(painter, picture_, markers_);
    }
    paintPictureNote(painter, picture_, previewNote());
    const QString hint = previewHint();
    if (!hint.isEmpty()) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(caption_, Qt::AlignCenter, hint);
    }
}

void PreviewArea::mousePressEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton &&
        (picture_.contains(point) || caption_.contains(point))) {
        switchPreview();
    }
    QWidget::mousePressEvent(event);
}

} // namespace tolvane
