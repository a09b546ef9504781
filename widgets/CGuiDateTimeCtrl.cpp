#include "widgets/CGuiDateTimeCtrl.h"

#include <QLineEdit>

CGuiDateTimeCtrl::CGuiDateTimeCtrl(QWidget* parent) : QDateEdit(parent) {
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setFrame(false);
    // No margins around the date: a whole date fits a narrow picker beside its drop-down button.
    lineEdit()->setTextMargins(0, 0, 0, 0);
    setContentsMargins(0, 0, 0, 0);
}

void CGuiDateTimeCtrl::setBorder(int width, common::ColorRef colour) {
    border_ = {width, colour};
    update();
}

void CGuiDateTimeCtrl::paintEvent(QPaintEvent* event) {
    QDateEdit::paintEvent(event);
    border_.paint(*this);
}
