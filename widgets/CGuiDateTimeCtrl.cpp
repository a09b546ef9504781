#include "widgets/CGuiDateTimeCtrl.h"

CGuiDateTimeCtrl::CGuiDateTimeCtrl(QWidget* parent) : QDateEdit(parent) {
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setFrame(false);
}

void CGuiDateTimeCtrl::setBorder(int width, common::ColorRef colour) {
    border_ = {width, colour};
    update();
}

void CGuiDateTimeCtrl::paintEvent(QPaintEvent* event) {
    QDateEdit::paintEvent(event);
    border_.paint(*this);
}
