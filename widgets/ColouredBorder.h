#pragma once

#include "common/ColorRef.h"

#include <QPainter>
#include <QWidget>

// The one-pixel (or wider) border in a chosen colour that the edit, tree, rich edit and date
// picker draw around themselves: four strips along the widget's edges.
struct ColouredBorder {
    int width = 1;
    common::ColorRef colour = 0x000000;

    void paint(QWidget& widget) const;
    // Contents margins that keep the children inside the border.
    void apply(QWidget& widget) const { widget.setContentsMargins(width, width, width, width); }
};
