#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

// A one-shot timer whose expiry runs on the process's network thread, beside the sockets: for
// connection deadlines and retry pauses without a thread of their own. Each wait carries the
// owner's token, which its expiry hands back: an expiry that was already on its way when the
// timer was armed again still names its own wait. Arming again or cancelling drops the earlier
// wait; destroying the timer waits for an expiry in progress, so none runs into a destroyed
// owner.
class NetworkTimer {
  public:
    using Expiry = std::function<void(std::uint64_t token)>;

    explicit NetworkTimer(Expiry onExpiry);
    ~NetworkTimer();
    NetworkTimer(const NetworkTimer&) = delete;
    NetworkTimer& operator=(const NetworkTimer&) = delete;

    void arm(std::chrono::milliseconds delay, std::uint64_t token);  // from any thread
    void cancel();                                                   // from any thread

  private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace platform
