#pragma once

#include <asio.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>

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
    // After a failed accept on the `port` named: says so and runs `again` (the next accept) once
    // the wait on `pause` is over, unless the wait was cancelled (the port closes).
    template <typename Again>
    void retryLater(asio::steady_timer& pause, const char* port, const asio::error_code& error,
                    Again again) {
        std::fprintf(stderr, "demo_exchange: accepting on the %s port failed: %s\n", port,
                     error.message().c_str());
        retryAfter(pause, again);
    }
    // Runs `again` once the back-off's wait on `pause` is over, unless the wait was cancelled.
    template <typename Again>
    void retryAfter(asio::steady_timer& pause, Again again) {
        pause.expires_after(next());
        pause.async_wait([again](const asio::error_code& waited) {
            if (!waited) again();
        });
    }

  private:
    std::chrono::milliseconds wait_ = kFirst;
};

}  // namespace sim
