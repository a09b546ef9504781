/*
 * Draws the frameless window's caption and turns mouse input on it into commands for onCommand.
 * commandAt and buttonRect give the geometry every handler shares: a press records the button
 * under the cursor in pressed_, and the release fires only over that same button, while a press on
 * the bare caption starts moving the window. hot_ tracks hovering for painting, and the system
 * menu reports through the same callback.
 */
#include "client/ui/CCaptionBar.h"

#include "client/ui/core/MainWindowMessages.h"
#include "platform/gui/BackBuffer.h"
#include "platform/gui/Fonts.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {

constexpr int kCommands[] = {ui::kCaptionClose, ui::kCaptionMaximise, ui::kCaptionMinimise,
                             ui::kCaptionTradePanel};

}  // namespace

CCaptionBar::CCaptionBar(QWidget* window)
    : QWidget(window), window_(window), menu_(new QMenu(this)) {
    setFixedHeight(kHeight);
    setMouseTracking(true);
    // Each menu item reports its command through onCommand, and only when a handler is set at the
    // moment it is triggered.
    const auto item = [this](const QString& text, int command) {
        QAction* action = menu_->addAction(text);
        connect(action, &QAction::triggered, this, [this, command] {
            if (onCommand) onCommand(command);
        });
        return action;
    };
    // Restore and maximise both send the maximise command, which the window handles as a toggle;
    // the aboutToShow hook below enables only the one that fits the current state.
    QAction* restore = item(QStringLiteral("还原(&R)"), ui::kCaptionMaximise);
    item(QStringLiteral("最小化(&N)"), ui::kCaptionMinimise);
    QAction* maximise = item(QStringLiteral("最大化(&X)"), ui::kCaptionMaximise);
    menu_->addSeparator();
    item(QStringLiteral("关闭(&C)\tAlt+F4"), ui::kCaptionClose);
    menu_->addSeparator();
    item(QStringLiteral("关于 Velmora(&A)..."), ui::kSystemAbout);
    connect(menu_, &QMenu::aboutToShow, this, [this, restore, maximise] {
        restore->setEnabled(window_->isMaximized());
        maximise->setEnabled(!window_->isMaximized());
    });
}

QString CCaptionBar::toolTipAt(const QPoint& point) const {
    switch (commandAt(point)) {
        case ui::kCaptionClose:
            return QStringLiteral("关闭");
        case ui::kCaptionMaximise:
            return window_->isMaximized() ? QStringLiteral("还原") : QStringLiteral("最大化");
        case ui::kCaptionMinimise:
            return QStringLiteral("最小化");
        case ui::kCaptionTradePanel:
            return QStringLiteral("显示或隐藏交易面板 (F12)");
        default:
            return iconRect().contains(point) ? QStringLiteral("系统菜单") : QString();
    }
}

bool CCaptionBar::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString tip = toolTipAt(help->pos());
    // An empty tip hides any shown one; returning true keeps QWidget's own tooltip handling out.
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), tip, this);
    return true;
}

void CCaptionBar::showSystemMenu(const QPoint& at) {
    menu_->popup(at);
}

QRect CCaptionBar::buttonRect(int command) const {
    if (command == ui::kCaptionTradePanel) return {50, 10, 53, 20};
    // With the header's numbers (minimise 112, maximise 111, close 110) i is 0, 1 and 2: in a
    // 1000-pixel bar the buttons start at x 926, 948 and 970, each 20 wide with 2-pixel gaps, so
    // close ends 10 pixels from the right edge.
    const int i = ui::kCaptionMinimise - command;  // minimise, maximise, close from the left
    return {width() + 22 * i - 74, 10, 20, 20};
}

int CCaptionBar::commandAt(const QPoint& point) const {
    for (const int command : kCommands)
        if (buttonRect(command).contains(point)) return command;
    // 0 means no button, which the handlers read as the bare caption.
    return 0;
}

void CCaptionBar::paintEvent(QPaintEvent*) {
    // Painting goes to an offscreen image that is drawn onto the widget once at the end.
    QImage image = platform::backBuffer(*this, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient frame(0, 0, 0, height());
    frame.setColorAt(0, QColor(228, 232, 238));
    frame.setColorAt(1, QColor(200, 206, 216));
    p.fillRect(rect(), frame);
    window_->windowIcon().paint(&p, iconRect());
    p.setPen(Qt::black);
    p.setFont(platform::desktopFont(QStringLiteral("宋体"), -14));
    p.drawText(rect(), Qt::AlignCenter, window_->windowTitle());
    for (const int command : kCommands) {
        const QRect r = buttonRect(command);
        const QColor face = pressed_ == command
                                ? QColor(170, 180, 195)
                                : (hot_ == command ? QColor(245, 245, 250) : QColor(222, 226, 232));
        p.fillRect(r, face);
        p.setPen(QColor(120, 130, 145));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(QColor(215, 4, 4));
        const QString glyph = command == ui::kCaptionClose      ? QStringLiteral("×")
                              : command == ui::kCaptionMaximise ? QStringLiteral("□")
                              : command == ui::kCaptionMinimise ? QStringLiteral("_")
                                                                : QStringLiteral("  交易");
        p.setFont(platform::desktopFont(QStringLiteral("宋体"), 10));
        p.drawText(r, Qt::AlignCenter, glyph);
    }
    p.end();
    QPainter(this).drawImage(0, 0, image);
}

void CCaptionBar::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::RightButton ||
        (event->button() == Qt::LeftButton && iconRect().contains(at))) {
        // A right click, or a left click on the icon, opens the menu unless it lands on a button,
        // and never starts a press or a drag.
        if (commandAt(at) == 0) showSystemMenu(event->globalPosition().toPoint());
        return;
    }
    pressed_ = commandAt(at);
    if (pressed_ == 0) {
        dragging_ = true;
        // The offset from the frame's top-left corner keeps the grab point under the cursor while
        // the window moves.
        dragOffset_ = event->globalPosition().toPoint() - window_->frameGeometry().topLeft();
    }
    update();
}

void CCaptionBar::mouseMoveEvent(QMouseEvent* event) {
    // A maximised window is not moved and hovering goes on; while an unmaximised window is
    // dragged, hot_ stays as it was.
    if (dragging_ && !window_->isMaximized()) {
        window_->move(event->globalPosition().toPoint() - dragOffset_);
        return;
    }
    const int hot = commandAt(event->position().toPoint());
    if (hot != hot_) {
        hot_ = hot;
        update();
    }
}

void CCaptionBar::mouseReleaseEvent(QMouseEvent* event) {
    dragging_ = false;
    const int command = commandAt(event->position().toPoint());
    // pressed_ is cleared in every case, so a press dragged off its button and released elsewhere
    // fires nothing.
    const int pressed = std::exchange(pressed_, 0);
    update();
    if (command != 0 && command == pressed && onCommand) onCommand(command);
}

void CCaptionBar::mouseDoubleClickEvent(QMouseEvent* event) {
    if (commandAt(event->position().toPoint()) != 0) return;  // swallowed over a button
    // A double click on the bare caption, the icon included, toggles maximise.
    if (onCommand) onCommand(ui::kCaptionMaximise);
}

void CCaptionBar::leaveEvent(QEvent*) {
    // Clears the hover so no button stays lit once the cursor leaves.
    hot_ = 0;
    update();
}
