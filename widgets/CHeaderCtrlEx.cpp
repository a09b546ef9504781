#include "widgets/CHeaderCtrlEx.h"

#include "platform/gui/Fonts.h"

#include <QPainter>

Qt::Alignment alignmentOf(int format) {
    Qt::Alignment alignment = (format & kTextCentre)  ? Qt::AlignHCenter
                              : (format & kTextRight) ? Qt::AlignRight
                                                      : Qt::AlignLeft;
    alignment |= (format & kTextVCentre)  ? Qt::AlignVCenter
                 : (format & kTextBottom) ? Qt::AlignBottom
                                          : Qt::AlignTop;
    return alignment;
}

CHeaderCtrlEx::CHeaderCtrlEx(QWidget* parent) : QWidget(parent) {
    setFixedHeight(height_);
}

void CHeaderCtrlEx::setCustomHeight(bool on, int height) {
    customHeight_ = on;
    height_ = height;
    setFixedHeight(headerHeight());
}

void CHeaderCtrlEx::paintEvent(QPaintEvent*) {
    QImage image(size(), QImage::Format_RGB32);  // drawn off-screen, copied in one step
    QPainter p(&image);
    p.fillRect(image.rect(), platform::toQColor(background_));
    p.setPen(platform::toQColor(line_));
    p.drawLine(0, height() - 1, width(), height() - 1);
    if (font_) p.setFont(*font_);
    int x = -offset_;
    if (items_) {
        for (const Item& item : *items_) {
            const QRect cell(x, 0, item.width, height());
            p.setPen(platform::toQColor(line_));
            p.drawLine(cell.right(), 0, cell.right(), height());
            p.setPen(platform::toQColor(text_));
            p.drawText(cell, static_cast<int>(alignmentOf(textFormat_)) | Qt::TextSingleLine,
                       item.caption);
            x += item.width;
        }
    }
    p.end();
    QPainter(this).drawImage(0, 0, image);
}
