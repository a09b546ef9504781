#include "widgets/CTabCtrlEx.h"

#include "platform/gui/BackBuffer.h"
#include "platform/gui/Fonts.h"
#include "widgets/CHeaderCtrlEx.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

CTabCtrlEx::CTabCtrlEx(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QRect CTabCtrlEx::pageArea() const {
    return rect().marginsRemoved(pageMargins_);
}

// One pixel outside the pages wherever their margins leave room, so that pages set in from the
// edges show the frame around them rather than covering it.
QRect CTabCtrlEx::frameArea() const {
    const QMargins& m = pageMargins_;
    return pageArea().adjusted(-std::min(1, m.left()), -std::min(1, m.top()),
                               std::min(1, m.right()), std::min(1, m.bottom()));
}

void CTabCtrlEx::setPageMargins(const QMargins& margins) {
    pageMargins_ = margins;
    for (const Tab& tab : tabs_) tab.page->setGeometry(pageArea());
}

QRect CTabCtrlEx::tabRect(int index) const {
    const QFontMetrics metrics(font_.value_or(font()));
    int x = 2;
    for (int i = 0; i < index; ++i)
        x += std::max(minTabWidth_,
                      metrics.horizontalAdvance(tabs_[static_cast<size_t>(i)].caption) + 10);
    const int width = std::max(
        minTabWidth_, metrics.horizontalAdvance(tabs_[static_cast<size_t>(index)].caption) + 10);
    return {x, 2, width, kStripHeight - 2};
}

int CTabCtrlEx::tabAt(const QPoint& point) const {
    for (int i = 0; i < count(); ++i)
        if (tabRect(i).contains(point)) return i;
    return -1;
}

void CTabCtrlEx::insertTab(int index, const QString& caption, QWidget* page) {
    index = std::clamp(index, 0, count());
    page->setParent(this);
    page->installEventFilter(this);
    page->setGeometry(pageArea());
    page->setVisible(count() == 0);
    tabs_.insert(tabs_.begin() + index, {caption, page});
    if (current_ >= index) ++current_;
    if (current_ < 0) current_ = 0;
    update();
}

void CTabCtrlEx::removeTab(int index) {
    if (index < 0 || index >= count()) return;
    delete tabs_[static_cast<size_t>(index)].page;
    tabs_.erase(tabs_.begin() + index);
    if (current_ >= count()) current_ = count() - 1;
    update();
}

void CTabCtrlEx::setCurrentIndex(int index) {
    if (index < 0 || index >= count()) return;
    current_ = index;
    for (int i = 0; i < count(); ++i) tabs_[static_cast<size_t>(i)].page->setVisible(i == current_);
    update();
    if (onCurrentChanged) onCurrentChanged(current_);
}

void CTabCtrlEx::resizeEvent(QResizeEvent*) {
    for (const Tab& tab : tabs_) tab.page->setGeometry(pageArea());
}

void CTabCtrlEx::mousePressEvent(QMouseEvent* event) {
    const int index = tabAt(event->position().toPoint());
    if (index >= 0 && index != current_) setCurrentIndex(index);
}

void CTabCtrlEx::setHovered(int index) {
    if (index == hovered_) return;
    hovered_ = index;
    update();
}

void CTabCtrlEx::mouseMoveEvent(QMouseEvent* event) {
    setHovered(tabAt(event->position().toPoint()));
}

void CTabCtrlEx::leaveEvent(QEvent*) {
    setHovered(-1);
}

// Leaving the strip downwards enters the page: no leave event and no further moves come to the
// control, so without this the tab last hovered would stay lit beside the selected one.
bool CTabCtrlEx::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Enter) setHovered(-1);
    return QWidget::eventFilter(watched, event);
}

void CTabCtrlEx::paintCaption(QPainter& p, int index, bool raised) {
    const bool lit = index == current_ || index == hovered_;
    p.setPen(platform::toQColor(lit ? selectedText_ : normalText_));
    const QRect box = tabRect(index).adjusted(5, raised ? -1 : 0, -5, raised ? -1 : 0);
    p.drawText(box, static_cast<int>(alignmentOf(textFormat_)) | Qt::TextSingleLine,
               tabs_[static_cast<size_t>(index)].caption);
}

// Look 1: flat tabs, a black separator right of each but the selected one and its left
// neighbour.
void CTabCtrlEx::paintFlatLook(QPainter& p) {
    p.fillRect(QRect(0, 0, width(), kStripHeight), platform::toQColor(background_));
    p.setPen(platform::toQColor(frame_));
    p.drawRect(frameArea().adjusted(0, 0, -1, -1));
    for (int i = 0; i < count(); ++i) {
        const QRect tab = tabRect(i);
        const bool lit = i == current_ || i == hovered_;
        p.fillRect(tab, platform::toQColor(lit ? selectedFill_ : normalFill_));
        if (i != current_ && i + 1 != current_) {
            p.setPen(Qt::black);
            p.drawLine(tab.right(), tab.top() + 2, tab.right(), tab.bottom() - 2);
        }
        paintCaption(p, i, false);
    }
}

// Looks 0 and 2: rounded tabs outlined in the frame colour. The selected and the hovered tab
// stand out two pixels on each side and one below, their upper part in the selected fill and
// their lower part in the normal fill (look 0) or the lower selected fill (look 2). Rectangles
// are given as left, top, right, bottom with right and bottom outside, as the tab rectangles.
void CTabCtrlEx::paintRoundedLook(QPainter& p) {
    p.fillRect(rect(), platform::toQColor(background_));
    const QColor frame = platform::toQColor(frame_);
    p.setPen(frame);
    p.drawRect(frameArea().adjusted(0, 0, -1, -1));
    const auto box = [](int l, int t, int r, int b) {
        return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
    };
    const auto outline = [&](const QRect& r, bool rounded) {
        p.setPen(frame);
        p.setBrush(Qt::NoBrush);
        if (rounded)
            p.drawRoundedRect(r.adjusted(0, 0, -1, -1), 2.5, 2.5);
        else
            p.drawRect(r.adjusted(0, 0, -1, -1));
    };
    const auto fillRounded = [&](const QRect& r, common::ColorRef colour) {
        QPainterPath region;
        region.addRoundedRect(QRectF(r), 2.5, 2.5);
        p.fillPath(region, platform::toQColor(colour));
    };
    for (int i = 0; i < count(); ++i) {
        const QRect tab = tabRect(i);
        const int l = tab.left(), t = tab.top(), r = tab.right() + 1, b = tab.bottom() + 1;
        const bool lit = i == current_ || i == hovered_;
        if (lit) {
            outline(box(l - 2, t - 2, r + 2, b + 1), true);
            outline(box(l - 2, t + 4, r + 2, b + 1), false);
            fillRounded(box(l - 1, t - 2, r + 2, b), selectedFill_);
            p.fillRect(box(l - 1, t + 2, r + 1, b + 1),
                       platform::toQColor(look_ == 0 ? normalFill_ : lowerSelectedFill_));
        } else {
            outline(box(l + 1, t, r - 1, b), true);
            outline(box(l + 1, t + 6, r - 1, b), false);
            fillRounded(box(l + 2, t + 1, r - 1, b), normalFill_);
            p.fillRect(box(l + 2, t + 3, r - 2, b), platform::toQColor(normalFill_));
        }
        paintCaption(p, i, lit);
    }
}

void CTabCtrlEx::paintEvent(QPaintEvent*) {
    QImage image = platform::backBuffer(*this, QImage::Format_RGB32);
    QPainter p(&image);
    if (eraseBlack_) p.fillRect(rect(), Qt::black);
    if (font_) p.setFont(*font_);
    if (look_ == 1) {
        paintFlatLook(p);
    } else if (look_ == 0 || look_ == 2) {
        paintRoundedLook(p);
    } else if (!eraseBlack_) {
        p.fillRect(rect(), platform::toQColor(background_));
    }
    p.end();
    QPainter(this).drawImage(0, 0, image);
}
