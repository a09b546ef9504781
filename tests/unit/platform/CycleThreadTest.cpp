/*
 * Checks CycleThread, which starts with a name and a callback, runs the callback again and again,
 * and waits the pause it returns before the next run. Stop must cut a pending pause short and
 * leave the object ready to start again. A zero pause must lead straight into another run.
 */
#include "platform/CycleThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(CycleThread, StopEndsALongPauseAndTheThreadRestarts) {
    platform::CycleThread cycles;
    std::atomic<int> runs{0};
    const auto longPause = [&] {
        ++runs;
        return std::chrono::milliseconds(60s);
    };
    cycles.start("test-cycles", longPause);
    while (runs == 0) std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(cycles.running());
    const auto before = std::chrono::steady_clock::now();
    cycles.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 30s);  // not the minute of the pause
    EXPECT_FALSE(cycles.running());
    // After stop, stopping stays true until the next start clears it.
    EXPECT_TRUE(cycles.stopping());
    EXPECT_EQ(runs, 1);

    cycles.start("test-cycles", longPause);
    while (runs == 1) std::this_thread::sleep_for(1ms);
    EXPECT_FALSE(cycles.stopping());
}

TEST(CycleThread, ACycleWithoutPauseRunsAgainAtOnce) {
    platform::CycleThread cycles;
    std::atomic<int> runs{0};
    // A zero pause gives no wait at all, so a thousand runs come quickly.
    cycles.start("test-cycles", [&] {
        ++runs;
        return std::chrono::milliseconds(0);
    });
    while (runs < 1000) std::this_thread::sleep_for(1ms);
    cycles.stop();
    EXPECT_FALSE(cycles.running());
}

}  // namespace
