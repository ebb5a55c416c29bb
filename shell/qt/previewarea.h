#pragma once

#include "shell/windowsystem.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <vector>

namespace tolvane {

// The main window's preview area: the map's minimap with its start markers, or its custom
// preview, and the caption under the picture while there is a custom preview to switch to. It
// paints from the copies it keeps, which stay until the next map, and a left click on the
// picture or its caption switches between the two.
class PreviewArea : public QWidget {
    Q_OBJECT

  public:
    explicit PreviewArea(QWidget* parent);

    // Where the picture and its caption row lie, in this widget's coordinates; the widget
    // covers both.
    void setPlaces(const QRect& picture, const QRect& caption);

    // Keeps a copy of the 256 x 256 minimap pixels (blue, green, red, reserved) and shows them.
    void setMinimap(const uint8_t* pixels);
    const QImage& minimap() const { return minimap_; }
    // What is shown over the minimap until the next call: the start markers and the note saying
    // why the minimap is empty (empty when it is not).
    void setMinimapDetails(std::vector<StartMarker> markers, const QString& note);

    // Keeps a copy of the map's custom preview (red, green, blue, alpha), or takes the note
    // saying why it cannot be shown (null pixels); null pixels and no note for a map without
    // one. The choice between the two holds for the next maps that have a custom preview; the
    // others show their minimap.
    void setCustomPreview(const uint8_t* pixels, int width, int height, const QString& note);
    // Sets the choice without reporting it.
    void setPreviewChoice(bool customPreview);
    bool customPreviewChosen() const { return customChosen_; }
    bool showingCustomPreview() const { return hasCustom_ && customChosen_; }
    // The caption under the picture; empty without a custom preview.
    QString previewHint() const;
    // The note shown over the picture: why the picture shown is empty; empty when it is not.
    QString previewNote() const;
    // Switches between the minimap and the custom preview, if there is one, and emits
    // previewChoice.
    void switchPreview();

  signals:
    // The user switched: true when the area now shows the custom previews.
    void previewChoice(bool customPreview);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    QRect picture_;
    QRect caption_;
    QImage minimap_;                   // as drawn, without its markers
    std::vector<StartMarker> markers_; // painted over minimap_
    QString minimapNote_;              // why minimap_ is empty
    QImage customPreview_;             // at its own size; null when it cannot be shown
    QString customNote_;               // why customPreview_ cannot be shown
    bool hasCustom_ = false;           // the map shown has a custom preview, shown or not
    bool customChosen_ = false;        // the user's choice: custom previews where there are
};

} // namespace tolvane
