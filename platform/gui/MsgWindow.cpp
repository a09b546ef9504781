/*
 * Delivers numbered messages to a widget on its own thread. The channel's wake-up callback posts a
 * private event to the widget, and event() answers it by dispatching the channel's queue, which
 * calls onMessage.
 */
#include "platform/gui/MsgWindow.h"

#include <QCoreApplication>
#include <QEvent>

namespace platform {
namespace {
const QEvent::Type kDispatchEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
}

MsgWindow::MsgWindow(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags),
      channel_(MessageChannel::create(
          [this](unsigned m, WParam w, LParam l) { return onMessage(m, w, l); },
          [this] { QCoreApplication::postEvent(this, new QEvent(kDispatchEvent)); })) {}

MsgWindow::~MsgWindow() {
    // Workers may keep holding channel() after this; closing it here cuts the channel off from the
    // widget.
    channel_->close();
}

LResult MsgWindow::send(unsigned message, WParam wParam, LParam lParam) {
    return channel_->send(message, wParam, lParam);
}

bool MsgWindow::post(unsigned message, WParam wParam, LParam lParam) {
    return channel_->post(message, wParam, lParam);
}

bool MsgWindow::event(QEvent* event) {
    if (event->type() == kDispatchEvent) {
        channel_->dispatch();
        return true;
    }
    return QWidget::event(event);
}

}  // namespace platform
