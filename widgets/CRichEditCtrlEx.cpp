/*
 * Frames a rich edit in a coloured border; setBorder resets the contents margins and repaints.
 */
#include "widgets/CRichEditCtrlEx.h"

CRichEditCtrlEx::CRichEditCtrlEx(QWidget* parent) : QTextEdit(parent) {
    setFrameShape(QFrame::NoFrame);
    border_.apply(*this);
}

void CRichEditCtrlEx::setBorder(int width, common::ColorRef colour) {
    border_ = {width, colour};
    border_.apply(*this);
    viewport()->update();
}

void CRichEditCtrlEx::paintEvent(QPaintEvent* event) {
    QTextEdit::paintEvent(event);
    // Drawn last, so the strips cover the text.
    border_.paint(*viewport());
}
