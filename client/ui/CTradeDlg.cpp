/*
 * Paints the trade panel's top strip, with a notice or the account line on the left and the
 * contract name on the right, and lets a floating panel be dragged by that strip.
 */
#include "client/ui/CTradeDlg.h"

#include "platform/gui/Fonts.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

CTradeDlg::CTradeDlg(QWidget* parent) : QWidget(parent) {}

void CTradeDlg::setNotice(const QString& text, common::ColorRef colour) {
    notice_ = text;
    noticeColour_ = colour;
    update();
}

void CTradeDlg::setAccountLine(const QString& text) {
    account_ = text;
    // Clearing the notice lets the account line show, since paintEvent draws the notice whenever
    // it is not empty.
    notice_.clear();
    update();
}

void CTradeDlg::setContractName(const QString& name) {
    contract_ = name;
    update();
}

void CTradeDlg::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(30, 30, 30));
    p.fillRect(QRect(0, 0, width(), 26), QColor(55, 55, 55));
    p.setFont(platform::desktopFont(QStringLiteral("宋体"), 10));
    // Both the notice and the account line are drawn in the notice colour.
    p.setPen(platform::toQColor(noticeColour_));
    p.drawText(QRect(10, 0, width() / 2, 26), Qt::AlignVCenter | Qt::AlignLeft,
               notice_.isEmpty() ? account_ : notice_);
    p.setPen(QColor(231, 231, 231));
    p.drawText(QRect(width() / 2, 0, width() / 2 - 10, 26), Qt::AlignVCenter | Qt::AlignRight,
               QStringLiteral("合约：") + contract_);
}

void CTradeDlg::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // A drag starts only on a left press in the top 30 pixels, left of the last 80, while the
    // panel is floating.
    dragging_ =
        floating_ && event->button() == Qt::LeftButton && at.y() < 30 && at.x() < width() - 80;
    dragFrom_ = event->globalPosition().toPoint();
}

void CTradeDlg::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_) return;
    dragging_ = false;
    // The panel moves once, by the whole distance from press to release: a press at (400,10) and a
    // release at (460,90) shift it by (60,80).
    move(pos() + (event->globalPosition().toPoint() - dragFrom_));
}

void CTradeDlg::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // These keys are not passed to QWidget, so they stop here.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) return;  // taken
    QWidget::keyPressEvent(event);
}
