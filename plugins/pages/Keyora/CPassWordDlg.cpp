/*
 * Builds the password change page: three masked fields with right-aligned captions and a change
 * button, all placed once at fixed positions. A click gathers the three texts as GBK into
 * request_, clears the fields, sends the request's address to the host and then wipes it. The
 * host's reply arrives as a notice message, which is copied and drawn below the button in its own
 * colour.
 */
#include "plugins/pages/Keyora/CPassWordDlg.h"

#include "common/Secret.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/QtText.h"
#include "platform/gui/SecretField.h"
#include "plugins/pages/Keyora/Keyora.h"
#include "plugins/pages/common/PageLook.h"
#include "plugins/pages/core/DeskChannel.h"
#include "widgets/CEditEx.h"
#include "widgets/CLayerButton.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

CPassWordDlg::CPassWordDlg(QWidget* parent, platform::MessageSink* host)
    : platform::MsgWindow(parent),
      host_(host),
      change_(pagelook::pageButton(QStringLiteral("修改"), this)) {
    const QString captions[3] = {QStringLiteral("当前密码:"), QStringLiteral("新密码:"),
                                 QStringLiteral("再次输入新密码:")};
    for (int i = 0; i < 3; ++i) {
        auto* caption = new QLabel(captions[i], this);
        caption->setFont(pagelook::pageFont());
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Each caption sits 3 pixels below its field's top. Row 2, for example, puts the caption
        // at y = 88 and the field at y = 85.
        caption->setGeometry(10, 38 + 25 * i, 100, 20);
        auto* field = new CEditEx(this);
        field->setBorderColour(pagelook::kFrameColour);
        field->setEchoMode(QLineEdit::Password);
        field->setFont(pagelook::pageFont());
        field->setGeometry(115, 35 + 25 * i, 150, 20);
        fields_[static_cast<std::size_t>(i)] = field;
    }
    // The button's right edge, 195 + 70 = 265, lines up with the fields' right edge, 115 + 150.
    change_->setGeometry(195, 110, 70, 20);
    // The three texts go as they stand: the host checks them and answers with a notice.
    connect(change_, &QAbstractButton::clicked, this, [this] {
        request_ = {platform::toGbk(fields_[0]->text()), platform::toGbk(fields_[1]->text()),
                    platform::toGbk(fields_[2]->text())};
        // The host takes what it needs (digests) while it handles the message: afterwards
        // neither the fields nor the request keep a password.
        for (CEditEx* field : fields_) platform::forgetText(*field);
        // With no host, the request is still built and wiped, only not sent.
        if (host_ != nullptr)
            host_->send(desk::kPasswordChange, reinterpret_cast<platform::WParam>(&request_), 0);
        // The wipe runs after send returns, so the host has to take what it needs while handling
        // the message.
        for (std::string* text : {&request_.current, &request_.fresh, &request_.again})
            common::wipe(*text);
    });
}

platform::LResult CPassWordDlg::onMessage(unsigned message, platform::WParam w, platform::LParam) {
    if (message == desk::kPasswordNotice && w != 0) {
        // The notice is copied so it can still be drawn after the sender's record is gone.
        notice_ = *reinterpret_cast<const PageNotice*>(w);
        update();
    }
    return 0;
}

void CPassWordDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return platform::MsgWindow::keyPressEvent(event);
    // Goes through click so that Enter runs the same handler as the mouse.
    change_->click();
}

void CPassWordDlg::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(QColor(0xA0, 0xA0, 0xA0));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setFont(pagelook::pageFont());
    p.setPen(platform::toQColor(notice_.colour));
    // The text wraps inside the area from y = 150 down. On a page narrower than 10 or shorter than
    // 150 that area is empty.
    p.drawText(QRect(10, 150, std::max(0, width() - 10), std::max(0, height() - 150)),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, platform::fromGbk(notice_.text));
}

QWidget* Dll_ShowPassWordDlg(QWidget* parent, platform::MessageSink* host) {
    auto* page = new CPassWordDlg(parent, host);  // owned by its parent window
    page->show();
    return page;
}
