/*
 * Draws a radio button by hand from its selected, hover and pressed flags. The enter, leave and
 * mouse events set those flags and repaint. currentImage turns the flags into an index into the
 * six images, and paintEvent draws that image, or a plain ring when it is null, then the caption.
 */
#include "widgets/CGuiRadioButton.h"

#include <QPainter>

CGuiRadioButton::CGuiRadioButton(const QString& caption, QWidget* parent)
    : QAbstractButton(parent) {
    setText(caption);
    setAttribute(Qt::WA_Hover);
}

void CGuiRadioButton::setImages(std::array<QImage, 6> images) {
    images_ = std::move(images);
    update();
}

void CGuiRadioButton::setSelected(bool selected) {
    selected_ = selected;
    update();
}

CGuiRadioButton::Image CGuiRadioButton::currentImage() const {
    const int base = selected_ ? CheckedNormal : UncheckedNormal;
    // Pressed outranks hover. Selected and hovered gives CheckedNormal + 1, which is CheckedHover;
    // unselected and pressed gives UncheckedPressed.
    return static_cast<Image>(base + (pressed_ ? 2 : hover_ ? 1 : 0));
}

void CGuiRadioButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!transparent_) p.fillRect(rect(), Qt::white);
    // Centres the 16-pixel box when the button is at least 17 high, so height 24 gives top 4.
    // Lower buttons draw the box from the top.
    const int top = height() >= 17 ? (height() - 16) / 2 : 0;
    const QRect box(leftText_ ? width() - 16 : 0, top, 16, 16);
    const QImage& image = images_[currentImage()];
    if (!image.isNull()) {
        p.drawImage(box.topLeft(), image);
    } else {  // no images given: a plain ring
        p.setPen(QColor(90, 90, 90));
        p.drawEllipse(box.adjusted(2, 2, -2, -2));
        if (selected_) {
            p.setBrush(QColor(40, 40, 40));
            p.drawEllipse(box.adjusted(5, 5, -5, -5));
        }
    }
    p.setPen(isEnabled() ? QColor(Qt::black) : QColor(Qt::gray));
    // Leaves room for the box plus a gap: 21 pixels on the left, or 20 on the right with left
    // text.
    const QRect textArea = leftText_ ? rect().adjusted(0, 0, -20, 0) : rect().adjusted(21, 0, 0, 0);
    p.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text());
}

void CGuiRadioButton::enterEvent(QEnterEvent*) {
    hover_ = true;
    update();
}

void CGuiRadioButton::leaveEvent(QEvent*) {
    hover_ = false;
    update();
}

void CGuiRadioButton::mousePressEvent(QMouseEvent* event) {
    pressed_ = true;
    update();
    QAbstractButton::mousePressEvent(event);
}

void CGuiRadioButton::mouseReleaseEvent(QMouseEvent* event) {
    pressed_ = false;
    update();
    QAbstractButton::mouseReleaseEvent(event);
}
