/*
 * A latch built on a mutex and condition variable: set wakes every waiter and stays set, reset
 * only clears the flag, and each wait rechecks the flag so spurious wakeups are ignored.
 */
#include "platform/ManualResetEvent.h"

namespace platform {

void ManualResetEvent::set() {
    std::lock_guard lock(mutex_);
    signalled_ = true;
    changed_.notify_all();
}

void ManualResetEvent::reset() {
    std::lock_guard lock(mutex_);
    signalled_ = false;
}

bool ManualResetEvent::isSet() const {
    std::lock_guard lock(mutex_);
    return signalled_;
}

bool ManualResetEvent::wait(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return signalled_; });
}

void ManualResetEvent::wait() const {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return signalled_; });
}

}  // namespace platform
