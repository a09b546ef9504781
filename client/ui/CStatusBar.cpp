#include "client/ui/CStatusBar.h"

#include <QPainter>

CStatusBar::CStatusBar(QWidget* parent) : QWidget(parent) {
    setFixedHeight(25);
}

void CStatusBar::setPaneText(int pane, const QString& text) {
    if (pane < 0 || pane >= 4 || texts_[static_cast<size_t>(pane)] == text) return;
    texts_[static_cast<size_t>(pane)] = text;
    update(QRect(pane * width() / 4, 0, width() / 4 + 1, height()));
}

void CStatusBar::setStandingNotice(int pane, const QString& text) {
    if (pane < 0 || pane >= 4 || standing_[static_cast<size_t>(pane)] == text) return;
    standing_[static_cast<size_t>(pane)] = text;
    update(QRect(pane * width() / 4, 0, width() / 4 + 1, height()));
}

QString CStatusBar::paneText(int pane) const {
    if (pane < 0 || pane >= 4) return {};
    const auto at = static_cast<size_t>(pane);
    return texts_[at].isEmpty() ? standing_[at] : texts_[at];
}

void CStatusBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(240, 240, 240));
    const int paneWidth = width() / 4;
    for (int i = 0; i < 4; ++i) {
        const QRect pane(i * paneWidth, 0, paneWidth, height());
        p.setPen(QColor(160, 160, 160));
        p.drawRect(pane.adjusted(1, 2, -2, -3));
        p.setPen(Qt::black);
        p.drawText(pane.adjusted(6, 0, -4, 0),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, paneText(i));
    }
}
