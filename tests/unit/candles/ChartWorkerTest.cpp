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

}  // namespace
