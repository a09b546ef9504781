#include "widgets/CTabCtrlEx.h"

#include "platform/gui/Fonts.h"
#include "widgets/CHeaderCtrlEx.h"

#include <QMouseEvent>
#include <QPainter>

CTabCtrlEx::CTabCtrlEx(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QRect CTabCtrlEx::pageArea() const {
    return rect().marginsRemoved(pageMargins_);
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

void CTabCtrlEx::mouseMoveEvent(QMouseEvent* event) {
    const int index = tabAt(event->position().toPoint());
    if (index == hovered_) return;
    hovered_ = index;
    update();
}

void CTabCtrlEx::leaveEvent(QEvent*) {
    hovered_ = -1;
    update();
}

void CTabCtrlEx::paintEvent(QPaintEvent*) {
    QImage image(size(), QImage::Format_RGB32);
    QPainter p(&image);
    if (eraseBlack_) p.fillRect(image.rect(), Qt::black);
    if (look_ >= 0 && look_ <= 2) {
        p.fillRect(QRect(0, 0, width(), kStripHeight), platform::toQColor(background_));
        p.setPen(platform::toQColor(frame_));
        p.drawRect(pageArea().adjusted(0, 0, -1, -1));
        if (font_) p.setFont(*font_);
        for (int i = 0; i < count(); ++i) {
            const QRect tab = tabRect(i);
            const bool lit = i == current_ || i == hovered_;
            p.fillRect(tab, platform::toQColor(lit ? selectedFill_ : normalFill_));
            if (look_ == 1 && i != current_ && i + 1 != current_) {
                p.setPen(Qt::black);
                p.drawLine(tab.right(), tab.top() + 2, tab.right(), tab.bottom() - 2);
            }
            p.setPen(platform::toQColor(lit ? selectedText_ : normalText_));
            p.drawText(tab.adjusted(5, 0, -5, 0),
                       static_cast<int>(alignmentOf(textFormat_)) | Qt::TextSingleLine,
                       tabs_[static_cast<size_t>(i)].caption);
        }
    } else if (!eraseBlack_) {
        p.fillRect(image.rect(), platform::toQColor(background_));
    }
    p.end();
    QPainter(this).drawImage(0, 0, image);
}
