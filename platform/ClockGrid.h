#pragma once

#include <chrono>

namespace platform {

// The first whole multiple of `period` on the steady clock after `now`. Waits of one period that
// end there end together, whenever they began: the threads and timers that keep them wake once
// a period for all of them.
inline std::chrono::steady_clock::time_point nextGridPoint(
    std::chrono::steady_clock::time_point now, std::chrono::milliseconds period) {
    const auto periods = now.time_since_epoch() / period;
    return std::chrono::steady_clock::time_point((periods + 1) * period);
}

}  // namespace platform
