#pragma once

#include <algorithm>
#include <chrono>

namespace sim {

// How long a listening port waits before it asks for the next connection after an accept failed
// (most often for want of descriptors): the connection that failed stays queued, so asking again
// at once would fail again at once and spin a core. The wait doubles from 50 ms to at most a
// second while accepts keep failing, and starts over after one succeeds.
class AcceptBackOff {
  public:
    static constexpr std::chrono::milliseconds kFirst{50};
    static constexpr std::chrono::milliseconds kLongest{1000};

    // The wait before the next attempt, after a failed one.
    std::chrono::milliseconds next() {
        const std::chrono::milliseconds wait = wait_;
        wait_ = std::min(wait_ * 2, kLongest);
        return wait;
    }
    void succeeded() { wait_ = kFirst; }

  private:
    std::chrono::milliseconds wait_ = kFirst;
};

}  // namespace sim
