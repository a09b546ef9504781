#include "client/ui/CTradeDlg.h"

#include "platform/gui/Fonts.h"

#include <QPainter>

CTradeDlg::CTradeDlg(QWidget* parent) : QWidget(parent) {}

void CTradeDlg::setNotice(const QString& text, common::ColorRef colour) {
    notice_ = text;
    noticeColour_ = colour;
    update();
}

void CTradeDlg::setAccountLine(const QString& text) {
    account_ = text;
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
    p.setPen(platform::toQColor(noticeColour_));
    p.drawText(QRect(10, 0, width() / 2, 26), Qt::AlignVCenter | Qt::AlignLeft,
               notice_.isEmpty() ? account_ : notice_);
    p.setPen(QColor(231, 231, 231));
    p.drawText(QRect(width() / 2, 0, width() / 2 - 10, 26), Qt::AlignVCenter | Qt::AlignRight,
               QStringLiteral("合约：") + contract_);
}
