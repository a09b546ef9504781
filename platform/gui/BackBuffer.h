#pragma once

#include <QImage>
#include <QSize>

class QWidget;

namespace platform {

// An image to paint a widget into before it goes on the screen in one piece: as many pixels as
// the screen gives the widget (twice its size each way at a device pixel ratio of 2), so text and
// lines are drawn sharp rather than scaled up. A painter on it works in the widget's own units.
QImage backBuffer(const QWidget& widget, QImage::Format format);

// The same for an image of `size` units drawn at `ratio` device pixels a unit.
QImage imageAtRatio(QSize size, double ratio, QImage::Format format);

}  // namespace platform
