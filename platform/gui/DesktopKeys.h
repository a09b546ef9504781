#pragma once

#include <QtCore/qnamespace.h>

namespace platform {

// The desktop's code of a key the plug-ins act on: Enter 13, Esc 27, the arrows 37 to 40; 0 for
// any other key.
inline int desktopKeyCode(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 13;
        case Qt::Key_Escape:
            return 27;
        case Qt::Key_Left:
            return 37;
        case Qt::Key_Up:
            return 38;
        case Qt::Key_Right:
            return 39;
        case Qt::Key_Down:
            return 40;
        default:
            return 0;
    }
}

// The desk's codes add the function keys: F1 is 112, F24 135.
inline int desktopDeskKeyCode(int qtKey) {
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 112 + (qtKey - Qt::Key_F1);
    return desktopKeyCode(qtKey);
}

}  // namespace platform
