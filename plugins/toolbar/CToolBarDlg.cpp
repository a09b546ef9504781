/*
 * Builds the toolbar window and its twelve image buttons, drawing each button's two images when
 * the window is created. The buttons sit in one row, with button 7 hidden. A click sends the
 * message number the host registered for that button, or, when no host is set, shows the button's
 * caption in a message box. The host uses onMessage to register message numbers, set itself as
 * receiver and choose the checked button. checked_ tracks the last button named by check.
 */
#include "plugins/toolbar/CToolBarDlg.h"

#include "platform/MessageBox.h"
#include "platform/gui/BackBuffer.h"

#include <QApplication>
#include <QPainter>

namespace {

// Both tables are indexed by button number, and kButtons fixes their length; the captions also
// serve as tooltips and as the message-box text.
const char* const kCaptions[CToolBarDlg::kButtons] = {"主页",   "数据刷新", "放大",   "缩小",
                                                      "趋势图", "日线",     "1分钟",  "3分钟",
                                                      "5分钟",  "15分钟",   "30分钟", "60分钟"};
const char* const kGlyphs[CToolBarDlg::kButtons] = {"⌂", "⟳", "+", "−",  "~",  "D",
                                                    "1", "3", "5", "15", "30", "60"};

// The library's own button images: 24 × 20 (button 7: 25 × 16), a glyph on a flat face.
QImage buttonImage(int index, bool lit) {
    // Button 7 gets a smaller image, but it is never shown because the constructor hides it.
    const QSize size = index == CToolBarDlg::kHiddenButton ? QSize(25, 16) : QSize(24, 20);
    // The image is made at the screen's device pixel ratio so that it stays sharp; its logical
    // size is still 24 × 20.
    QImage image = platform::imageAtRatio(size, qApp->devicePixelRatio(), QImage::Format_RGB32);
    image.fill(lit ? QColor(200, 225, 250) : QColor(240, 240, 240));
    QPainter p(&image);
    if (lit) {
        p.setPen(QColor(70, 130, 200));
        p.drawRect(QRect(QPoint(), size).adjusted(0, 0, -1, -1));
    }
    QFont font(QStringLiteral("Tahoma"));
    // Buttons 9 to 11 carry the two-digit glyphs "15", "30" and "60", so they use a 10-pixel font
    // to fit the face.
    font.setPixelSize(index >= 9 ? 10 : 12);
    p.setFont(font);
    p.setPen(lit ? QColor(20, 60, 140) : QColor(60, 60, 60));
    p.drawText(QRect(QPoint(), size), Qt::AlignCenter, QString::fromUtf8(kGlyphs[index]));
    return image;
}

}  // namespace

CToolbarButton::CToolbarButton(QImage normal, QImage hover, QWidget* parent)
    : QAbstractButton(parent), normal_(std::move(normal)), hover_image_(std::move(hover)) {
    // The fixed size uses the device-independent size, so an image made at ratio 2 still gives a
    // 24 × 20 button.
    setFixedSize(normal_.deviceIndependentSize().toSize());
    setAttribute(Qt::WA_Hover);
}

void CToolbarButton::paintEvent(QPaintEvent*) {
    // One image serves both the checked and the hovered state; only the normal image shows when
    // the button is neither.
    QPainter(this).drawImage(0, 0, isCheckedShown() ? hover_image_ : normal_);
}

// hover_ is kept by the button itself, separate from checked_, so leaving the button does not
// clear a check set by the host.
void CToolbarButton::enterEvent(QEnterEvent*) {
    hover_ = true;
    update();
}

void CToolbarButton::leaveEvent(QEvent*) {
    hover_ = false;
    update();
}

// The buttons are children of the toolbar, so they are destroyed with it. The lambda captures each
// index, and clicked uses it to look up the message. The last call shows button 0 (home) as
// checked when the toolbar opens.
CToolBarDlg::CToolBarDlg(QWidget* parent) : platform::MsgWindow(parent) {
    for (int i = 0; i < kButtons; ++i) {
        auto* button = new CToolbarButton(buttonImage(i, false), buttonImage(i, true), this);
        button->setToolTip(QString::fromUtf8(kCaptions[i]));
        button->setVisible(i != kHiddenButton);
        connect(button, &QAbstractButton::clicked, this, [this, i] { clicked(i); });
        buttons_[static_cast<size_t>(i)] = button;
    }
    layoutButtons();
    check(0, 1);
}

// Buttons are placed left to right from x = 25 and centred vertically. The hidden button is
// skipped, so it leaves no gap. With 24-pixel buttons, 0 goes at 25, 1 at 49, and 6 at 169; 8 then
// follows at 193. In a 25-pixel strip a 20-pixel button sits at y = 2.
void CToolBarDlg::layoutButtons() {
    int x = 25;
    for (int i = 0; i < kButtons; ++i) {
        if (i == kHiddenButton) continue;
        CToolbarButton* b = buttons_[static_cast<size_t>(i)];
        b->move(x, (height() - b->height()) / 2);
        x += b->width();
    }
}

void CToolBarDlg::resizeEvent(QResizeEvent*) {
    layoutButtons();
}

void CToolBarDlg::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), QColor(240, 240, 240));
}

// With a host, the stored message number for the button is sent (zero until it is registered);
// without one, the caption shows in a message box.
void CToolBarDlg::clicked(int index) {
    if (host_ != nullptr)
        host_->send(messages_[static_cast<size_t>(index)], 0, 0);
    else
        platform::messageBox(kCaptions[index]);
}

// Flag 1 clears the button recorded in checked_ and then checks this one, so at most one button
// shows as checked this way. Any other flag clears only this button. checked_ records the index in
// both cases. An out-of-range index changes nothing.
void CToolBarDlg::check(int index, int flag) {
    if (index < 0 || index >= kButtons) return;
    if (flag == 1) {
        if (checked_ >= 0) buttons_[static_cast<size_t>(checked_)]->setChecked(false);
        buttons_[static_cast<size_t>(index)]->setChecked(true);
    } else {
        buttons_[static_cast<size_t>(index)]->setChecked(false);
    }
    checked_ = index;
}

// wParam is read as a button index for kRegister and kCheck; kSetHost reads it as a pointer
// instead. Every message returns 0, including unknown ones.
platform::LResult CToolBarDlg::onMessage(unsigned message, platform::WParam w, platform::LParam l) {
    const int index = static_cast<int>(w);
    switch (message) {
        case kRegister:
            if (index >= 0 && index < kButtons)
                messages_[static_cast<size_t>(index)] = static_cast<unsigned>(l);
            return 0;
        case kSetHost:
            host_ = reinterpret_cast<platform::MessageSink*>(w);
            return 0;
        case kCheck:
            check(index, static_cast<int>(l));
            return 0;
        default:
            return 0;
    }
}
