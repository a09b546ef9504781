/*
 * Frames a header-less tree in a coloured border, drawn over the viewport after the items.
 */
#include "widgets/CTreeCtrlEx.h"

CTreeCtrlEx::CTreeCtrlEx(QWidget* parent) : QTreeWidget(parent) {
    setFrameShape(QFrame::NoFrame);
    setHeaderHidden(true);
    border_.apply(*this);
}

// Margins follow the new width, so the viewport sits inside the strips.
void CTreeCtrlEx::setBorder(int width, common::ColorRef colour) {
    border_ = {width, colour};
    border_.apply(*this);
    viewport()->update();
    update();
}

void CTreeCtrlEx::paintEvent(QPaintEvent* event) {
    QTreeWidget::paintEvent(event);
    border_.paint(*viewport());
}
