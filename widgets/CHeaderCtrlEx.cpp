/*
 * Paints a list header from a borrowed vector of items and maps clicks to columns. Items, colours,
 * font, scroll offset and sort mark are plain state that each setter stores before repainting.
 * paintEvent walks the items starting at minus the offset, and columnAt walks them the same way to
 * find the column under a release. alignmentOf turns the numeric text-format flags into Qt
 * alignment for this header and for CEditEx.
 */
#include "widgets/CHeaderCtrlEx.h"

#include "platform/gui/Fonts.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

Qt::Alignment alignmentOf(int format) {
    // Centre wins over right, and vertical centre over bottom. So 38 gives AlignRight |
    // AlignVCenter, and 37 gives AlignHCenter | AlignVCenter.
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
    // With on false, the stored height is kept but the header stays at 25.
    setFixedHeight(headerHeight());
}

void CHeaderCtrlEx::setSortMark(int column, bool descending) {
    sortColumn_ = column;
    sortDescending_ = descending;
    update();
}

int CHeaderCtrlEx::columnAt(int x) const {
    // Without items no column is hit. Widths 50 and 80 with offset 10 end at 40 and 120, so x 30
    // is column 0, x 100 is column 1 and x 130 is none.
    if (items_ == nullptr) return -1;
    int left = -offset_;
    for (std::size_t c = 0; c < items_->size(); ++c) {
        left += (*items_)[c].width;
        if (x < left) return static_cast<int>(c);
    }
    return -1;
}

// A press on the header is the header's: the list under it must not take it for a row click.
void CHeaderCtrlEx::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void CHeaderCtrlEx::mouseReleaseEvent(QMouseEvent* event) {
    const int column = columnAt(static_cast<int>(event->position().x()));
    // The release must also land inside the header, so a press dragged off it and released outside
    // clicks nothing.
    if (event->button() == Qt::LeftButton && column >= 0 && rect().contains(event->pos()) &&
        onClicked)
        onClicked(column);
}

// Beside its own caption, in the caption's colour: pointing down for largest first. Left of a
// right-aligned caption, else right of it: at the cell's left edge a right-aligned header shows
// the mark under the neighbour's caption instead.
void CHeaderCtrlEx::drawSortMark(QPainter& p, const QRect& cell, const QString& caption) const {
    const int flags = static_cast<int>(alignmentOf(textFormat_)) | Qt::TextSingleLine;
    const QRect text = p.boundingRect(cell, flags, caption);
    // The triangle spans x to x + 6. It sits 9 pixels left of a right-aligned caption or 4 pixels
    // right of any other, clamped to stay inside the cell.
    const int x = (textFormat_ & kTextRight) && !(textFormat_ & kTextCentre)
                      ? std::max(cell.left() + 1, text.left() - 9)
                      : std::min(cell.right() - 7, text.right() + 4);
    const int mid = cell.center().y();
    const QPolygon triangle =
        sortDescending_
            ? QPolygon({QPoint(x, mid - 2), QPoint(x + 6, mid - 2), QPoint(x + 3, mid + 2)})
            : QPolygon({QPoint(x, mid + 2), QPoint(x + 6, mid + 2), QPoint(x + 3, mid - 2)});
    p.save();
    p.setBrush(platform::toQColor(text_));
    p.setPen(Qt::NoPen);
    p.drawPolygon(triangle);
    p.restore();
}

void CHeaderCtrlEx::paintEvent(QPaintEvent*) {
    QImage image(size(), QImage::Format_RGB32);  // drawn off-screen, copied in one step
    QPainter p(&image);
    p.fillRect(image.rect(), platform::toQColor(background_));
    p.setPen(platform::toQColor(line_));
    p.drawLine(0, height() - 1, width(), height() - 1);
    if (font_) p.setFont(*font_);
    // Items start left of the widget by the scroll offset, the same way columnAt counts them.
    int x = -offset_;
    if (items_) {
        for (const Item& item : *items_) {
            const QRect cell(x, 0, item.width, height());
            p.setPen(platform::toQColor(line_));
            p.drawLine(cell.right(), 0, cell.right(), height());
            p.setPen(platform::toQColor(text_));
            p.drawText(cell, static_cast<int>(alignmentOf(textFormat_)) | Qt::TextSingleLine,
                       item.caption);
            // The item's index in the vector is compared with the sort column, so -1 never
            // matches.
            if (&item - items_->data() == sortColumn_) drawSortMark(p, cell, item.caption);
            x += item.width;
        }
    }
    p.end();
    QPainter(this).drawImage(0, 0, image);
}
