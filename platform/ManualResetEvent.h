#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform {

// An event that stays signalled until reset; every waiter wakes while it is set.
class ManualResetEvent {
  public:
    explicit ManualResetEvent(bool signalled = false) : signalled_(signalled) {}

    void set();
    void reset();
    bool isSet() const;
    // True when the event was (or became) signalled within the timeout.
    bool wait(std::chrono::milliseconds timeout) const;
    void wait() const;

  private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool signalled_;
};

}  // namespace platform
