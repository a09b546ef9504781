#pragma once

#include "common/ColorRef.h"

#include <QColor>
#include <QFont>
#include <QRect>

class QPainter;

namespace platform {

// Maps the desktop's font names ("宋体", "新宋体", "System", "Arial", "Tahoma") to installed
// families. Call once after the application object exists.
void installFontSubstitutions();

// A font of a desktop family; a negative size is in pixels, a positive one in points.
QFont desktopFont(const QString& family, int size, bool bold = false);

// Draws `text` in `box` with the painter's font, or, when it is wider than the box (a long name
// or number in a box sized for a narrower font), in a smaller size of it that fits, whole.
void drawTextFitted(QPainter& painter, const QRect& box, int flags, const QString& text);

inline QColor toQColor(common::ColorRef c) {
    return QColor(common::redOf(c), common::greenOf(c), common::blueOf(c));
}

}  // namespace platform
