#pragma once

#include "common/ColorRef.h"

#include <QColor>
#include <QFont>

namespace platform {

// Maps the desktop's font names ("宋体", "新宋体", "System", "Arial", "Tahoma") to installed
// families. Call once after the application object exists.
void installFontSubstitutions();

// A font of a desktop family; a negative size is in pixels, a positive one in points.
QFont desktopFont(const QString& family, int size, bool bold = false);

inline QColor toQColor(common::ColorRef c) {
    return QColor(common::redOf(c), common::greenOf(c), common::blueOf(c));
}

}  // namespace platform
