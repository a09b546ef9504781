/*
 * Draws four equal panes and repaints only the pane whose text changed; each pane shows its
 * passing text, or its standing notice while that text is empty.
 */
#include "client/ui/CStatusBar.h"

#include <QPaintEvent>
#include <QPainter>

CStatusBar::CStatusBar(QWidget* parent) : QWidget(parent) {
    setFixedHeight(25);
}

void CStatusBar::setPaneText(int pane, const QString& text) {
    // Out-of-range panes and unchanged texts are ignored, so repeated updates cause no repaint.
    if (pane < 0 || pane >= 4 || texts_[static_cast<size_t>(pane)] == text) return;
    texts_[static_cast<size_t>(pane)] = text;
    update(paneRect(pane));
}

void CStatusBar::setStandingNotice(int pane, const QString& text) {
    if (pane < 0 || pane >= 4 || standing_[static_cast<size_t>(pane)] == text) return;
    standing_[static_cast<size_t>(pane)] = text;
    update(paneRect(pane));
}

QString CStatusBar::paneText(int pane) const {
    if (pane < 0 || pane >= 4) return {};
    const auto at = static_cast<size_t>(pane);
    // An empty passing text falls back to the standing notice.
    return texts_[at].isEmpty() ? standing_[at] : texts_[at];
}

void CStatusBar::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.fillRect(event->rect(), QColor(240, 240, 240));
    // Each pane gets a grey frame inset from its rectangle and black left-aligned text; at width
    // 803 each pane is 200 pixels wide.
    for (int i = 0; i < 4; ++i) {
        const QRect pane = paneRect(i);
        // The clock repaints its own pane only: the other panes' texts are not laid out again.
        if (!event->rect().intersects(pane)) continue;
        p.setPen(QColor(160, 160, 160));
        p.drawRect(pane.adjusted(1, 2, -2, -3));
        p.setPen(Qt::black);
        p.drawText(pane.adjusted(6, 0, -4, 0),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, paneText(i));
    }
}
