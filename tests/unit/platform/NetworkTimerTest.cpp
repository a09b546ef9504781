#include "platform/NetworkTimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The tokens of the expiries, as they came.
struct Expiries {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::uint64_t> tokens;

    void add(std::uint64_t token) {
        std::lock_guard lock(mutex);
        tokens.push_back(token);
        changed.notify_all();
    }
    std::vector<std::uint64_t> after(std::chrono::milliseconds wait) {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, wait, [] { return false; });
        return tokens;
    }
};

// Arming again replaces the wait and a cancel drops it: only the last wait's token comes back,
// once; a cancelled timer stays quiet.
TEST(NetworkTimer, OnlyTheLastWaitExpiresWithItsToken) {
    Expiries seen;
    platform::NetworkTimer timer([&seen](std::uint64_t token) { seen.add(token); });
    timer.arm(30ms, 1);
    timer.arm(10ms, 2);
    EXPECT_EQ(seen.after(200ms), std::vector<std::uint64_t>{2});
    timer.arm(10ms, 3);
    timer.cancel();
    EXPECT_EQ(seen.after(100ms), std::vector<std::uint64_t>{2});
}

// Destroying the timer waits for an expiry in progress, and none comes afterwards.
TEST(NetworkTimer, DestructionWaitsForAnExpiryInProgress) {
    std::atomic<bool> inside{false}, done{false};
    {
        platform::NetworkTimer timer([&](std::uint64_t) {
            inside = true;
            std::this_thread::sleep_for(50ms);
            done = true;
        });
        timer.arm(1ms, 7);
        for (int i = 0; i < 200 && !inside; ++i) std::this_thread::sleep_for(1ms);
        ASSERT_TRUE(inside);
    }
    EXPECT_TRUE(done);
}

}  // namespace
