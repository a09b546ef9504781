/*
 * Paints the border as four filled strips, top, bottom, left and right, each `width` pixels thick;
 * the corners are filled twice.
 */
#include "widgets/ColouredBorder.h"

#include "platform/gui/Fonts.h"

void ColouredBorder::paint(QWidget& widget) const {
    QPainter p(&widget);
    const QColor c = platform::toQColor(colour);
    const int w = widget.width(), h = widget.height();
    p.fillRect(0, 0, w, width, c);
    p.fillRect(0, h - width, w, width, c);
    p.fillRect(0, 0, width, h, c);
    p.fillRect(w - width, 0, width, h, c);
}
