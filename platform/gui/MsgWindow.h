#pragma once

#include "platform/MessageChannel.h"

#include <QWidget>
#include <memory>

namespace platform {

// A widget that receives numbered messages. Subclasses handle them in onMessage(); workers reach
// the window through channel() (safe to keep after the window is gone) or through the window
// itself while it lives.
class MsgWindow : public QWidget, public MessageSink {
  public:
    explicit MsgWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~MsgWindow() override;

    LResult send(unsigned message, WParam wParam, LParam lParam) override;
    bool post(unsigned message, WParam wParam, LParam lParam) override;
    void sendAll(std::span<const Message> messages) override { channel_->sendAll(messages); }
    const std::shared_ptr<MessageChannel>& channel() const { return channel_; }

  protected:
    virtual LResult onMessage(unsigned message, WParam wParam, LParam lParam) = 0;
    bool event(QEvent* event) override;

  private:
    std::shared_ptr<MessageChannel> channel_;
};

}  // namespace platform
