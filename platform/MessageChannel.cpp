/*
 * Runs a handler on its owner thread for messages from any thread. A send or sendAll from another
 * thread wraps the message in a shared Pending, queues it through enqueue and blocks in waitFor.
 * The owner's dispatch drains the queue, runs each entry and marks the synchronous ones done.
 * close drops the queue and releases every waiter with 0.
 */
#include "platform/MessageChannel.h"

namespace platform {

std::shared_ptr<MessageChannel> MessageChannel::create(Handler handler, Wake wake) {
    return std::shared_ptr<MessageChannel>(new MessageChannel(std::move(handler), std::move(wake)));
}

MessageChannel::MessageChannel(Handler handler, Wake wake)
    : owner_(std::this_thread::get_id()), handler_(std::move(handler)), wake_(std::move(wake)) {}

MessageChannel::~MessageChannel() = default;

std::size_t MessageChannel::queued() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

bool MessageChannel::isOpen() const {
    std::lock_guard lock(mutex_);
    return open_;
}

// The caller holds mutex_.
void MessageChannel::enqueue(const std::shared_ptr<Pending>& pending) {
    queue_.push_back(pending);
    // The wake runs under the lock so that close() cannot finish (and the window go away)
    // between deciding to wake and waking. One wake covers every message queued before dispatch.
    if (!wakePending_ && wake_) {
        wakePending_ = true;
        wake_();
    }
}

LResult MessageChannel::send(unsigned message, WParam wParam, LParam lParam) {
    if (onOwnerThread()) {
        if (!isOpen()) return 0;
        return handler_(message, wParam, lParam);
    }
    // The Pending is shared between the waiting sender and the queue, so it stays alive whichever
    // side lets go of it first.
    return waitFor(std::make_shared<Pending>(Pending{message, wParam, lParam, true, false, 0, {}}));
}

void MessageChannel::sendAll(std::span<const Message> messages) {
    if (messages.empty()) return;
    // The span points into the caller's messages, which stay alive because the caller blocks until
    // the batch has run.
    const Pending batch{0, 0, 0, true, false, 0, messages};
    if (onOwnerThread()) {
        run(batch);
        return;
    }
    waitFor(std::make_shared<Pending>(batch));
}

LResult MessageChannel::waitFor(const std::shared_ptr<Pending>& pending) {
    std::unique_lock lock(mutex_);
    if (!open_) return 0;
    enqueue(pending);
    answered_.wait(lock, [&] { return pending->done || !open_; });
    return pending->done ? pending->result : 0;
}

// Owner thread: a batch stops at a handler that closed the window.
LResult MessageChannel::run(const Pending& pending) {
    if (pending.batch.empty()) return handler_(pending.message, pending.wParam, pending.lParam);
    for (const Message& m : pending.batch) {
        if (!isOpen()) break;
        handler_(m.message, m.wParam, m.lParam);
    }
    return 0;
}

bool MessageChannel::post(unsigned message, WParam wParam, LParam lParam) {
    std::lock_guard lock(mutex_);
    if (!open_) return false;
    enqueue(std::make_shared<Pending>(Pending{message, wParam, lParam, false, false, 0, {}}));
    return true;
}

void MessageChannel::dispatch() {
    std::deque<std::shared_ptr<Pending>> batch;
    {
        std::lock_guard lock(mutex_);
        // Cleared before the swap, so a message queued while the batch runs asks for a fresh wake.
        wakePending_ = false;
        if (!open_) return;
        // The batch runs without the lock, so handlers may send or post to this channel.
        batch.swap(queue_);
    }
    for (const auto& pending : batch) {
        if (!isOpen()) return;  // a handler closed the window; close() released the senders
        const LResult result = run(*pending);
        if (!pending->synchronous) continue;
        std::lock_guard lock(mutex_);
        pending->result = result;
        pending->done = true;
        answered_.notify_all();
    }
}

void MessageChannel::close() {
    std::lock_guard lock(mutex_);
    open_ = false;
    // Posted messages still queued are dropped.
    queue_.clear();
    answered_.notify_all();
}

}  // namespace platform
