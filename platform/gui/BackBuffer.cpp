/*
 * Makes paint buffers in device pixels from a size in units and a device pixel ratio.
 */
#include "platform/gui/BackBuffer.h"

#include <QWidget>

#include <cmath>

namespace platform {

QImage imageAtRatio(QSize size, double ratio, QImage::Format format) {
    // A ratio of 0 or less counts as 1.
    const double r = ratio > 0 ? ratio : 1.0;
    // Rounded up: 101 units at ratio 1.5 give 152 pixels.
    QImage image(static_cast<int>(std::ceil(size.width() * r)),
                 static_cast<int>(std::ceil(size.height() * r)), format);
    image.setDevicePixelRatio(r);
    return image;
}

QImage backBuffer(const QWidget& widget, QImage::Format format) {
    return imageAtRatio(widget.size(), widget.devicePixelRatioF(), format);
}

}  // namespace platform
