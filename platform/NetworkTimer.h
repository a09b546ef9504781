#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace platform {

// A one-shot timer whose expiry runs on the process's network thread, beside the sockets: for
// connection deadlines and retry pauses without a thread of their own. Arming again or
// cancelling drops the earlier wait; destroying the timer waits for an expiry in progress, so
// none runs into a destroyed owner.
class NetworkTimer {
  public:
    explicit NetworkTimer(std::function<void()> onExpiry);
    ~NetworkTimer();
    NetworkTimer(const NetworkTimer&) = delete;
    NetworkTimer& operator=(const NetworkTimer&) = delete;

    void arm(std::chrono::milliseconds delay);  // from any thread
    void cancel();                              // from any thread

  private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace platform
