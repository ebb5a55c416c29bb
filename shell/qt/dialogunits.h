#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

namespace tolvane {

// The window's layout is given in dialog units, converted as for an 8-point sans font at 96 dpi:
// a horizontal unit is 6/4 = 1.5 pixels and a vertical unit 13/8 = 1.625 pixels. Each edge is
// converted on its own and rounded to the nearest pixel, so neighbouring controls share their
// edges exactly as the units say.
constexpr int dialogUnitsToPixelsX(int units) {
    return (units * 6 + 2) / 4;
}
constexpr int dialogUnitsToPixelsY(int units) {
    return (units * 13 + 4) / 8;
}

// The pixel rectangle of a control placed at (x, y) with the given size, all in dialog units.
inline QRect dialogRect(int x, int y, int width, int height) {
    const int left = dialogUnitsToPixelsX(x);
    const int top = dialogUnitsToPixelsY(y);
    return QRect(left, top, dialogUnitsToPixelsX(x + width) - left,
                 dialogUnitsToPixelsY(y + height) - top);
}

// The pixel size of a dialog's client area given in dialog units.
inline QSize dialogSize(int width, int height) {
    return QSize(dialogUnitsToPixelsX(width), dialogUnitsToPixelsY(height));
}

// The font the layout is made for: the system's sans-serif face at 8 points.
inline QFont dialogFont() {
    QFont font(QStringLiteral("Sans Serif"), 8);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

} // namespace tolvane
