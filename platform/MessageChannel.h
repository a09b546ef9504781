#pragma once

#include "platform/MessageSink.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {

// Delivers messages to a handler on the thread that owns it (the thread that created the
// channel). A send from the owning thread calls the handler directly; from another thread it
// queues the message, wakes the owner and blocks until the owner has dispatched it. post()
// only queues. After close() every send returns 0 at once, including sends already waiting,
// so a worker never hangs on a window that is gone.
//
// Hold the channel through a shared_ptr: the handle stays safe to use after its window died.
class MessageChannel final : public MessageSink,
                             public std::enable_shared_from_this<MessageChannel> {
  public:
    using Handler = std::function<LResult(unsigned, WParam, LParam)>;
    using Wake = std::function<void()>;  // asks the owner thread to call dispatch() soon

    static std::shared_ptr<MessageChannel> create(Handler handler, Wake wake);
    ~MessageChannel() override;

    LResult send(unsigned message, WParam wParam, LParam lParam) override;
    bool post(unsigned message, WParam wParam, LParam lParam) override;
    void sendAll(std::span<const Message> messages) override;

    // Owner thread: runs every queued message in arrival order.
    void dispatch();
    // Owner thread: refuses further messages and releases waiting senders with 0.
    void close();
    bool isOpen() const;
    // Messages waiting for the owner to dispatch them.
    std::size_t queued() const;
    bool onOwnerThread() const { return std::this_thread::get_id() == owner_; }

  private:
    struct Pending {
        unsigned message;
        WParam wParam;
        LParam lParam;
        bool synchronous;
        bool done = false;
        LResult result = 0;
        std::span<const Message> batch;  // a sendAll: these messages instead of the one above
    };

    MessageChannel(Handler handler, Wake wake);
    void enqueue(const std::shared_ptr<Pending>& pending);
    LResult waitFor(const std::shared_ptr<Pending>& pending);
    LResult run(const Pending& pending);

    const std::thread::id owner_;
    Handler handler_;
    Wake wake_;
    mutable std::mutex mutex_;
    std::condition_variable answered_;
    std::deque<std::shared_ptr<Pending>> queue_;
    bool open_ = true;
    bool wakePending_ = false;
};

}  // namespace platform
