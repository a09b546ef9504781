#include "plugins/candles/core/ChartWorker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

TEST(ChartWorker, RunsJobsInOrderOnOneThreadAndStopsAfterTheQueued) {
    std::vector<int> done;
    std::set<std::thread::id> threads;
    std::mutex mutex;
    {
        candles::ChartWorker worker;
        for (int i = 0; i < 100; ++i)
            ASSERT_TRUE(worker.post([&, i] {
                std::lock_guard lock(mutex);
                done.push_back(i);
                threads.insert(std::this_thread::get_id());
            }));
        worker.stop();
        EXPECT_FALSE(worker.post([] {}));  // stopped: dropped
    }
    ASSERT_EQ(done.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(done[static_cast<std::size_t>(i)], i);
    EXPECT_EQ(threads.size(), 1u);
}

// A job may stop its own worker (a chart closing from inside its work) without a deadlock.
TEST(ChartWorker, AJobMayStopItsOwnWorker) {
    auto worker = std::make_unique<candles::ChartWorker>();
    std::promise<void> ran;
    worker->post([&] {
        worker->stop();
        ran.set_value();
    });
    ASSERT_EQ(ran.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
    worker.reset();
}

// Cancelling drops what has not started (its captures are destroyed) and lets the running job end.
TEST(ChartWorker, CancelDropsTheQueuedJobs) {
    candles::ChartWorker worker;
    std::promise<void> started;
    std::atomic<bool> release{false};
    std::atomic<int> ran{0};
    worker.post([&] {
        started.set_value();
        while (!release) std::this_thread::yield();
        ++ran;
    });
    const auto token = std::make_shared<int>(1);
    for (int i = 0; i < 10; ++i) worker.post([&ran, token] { ++ran; });
    started.get_future().wait();
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        release = true;
    });
    worker.cancel();
    releaser.join();
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(token.use_count(), 1);  // the dropped jobs are gone
}

}  // namespace
