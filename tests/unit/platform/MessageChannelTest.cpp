/*
 * Checks MessageChannel, which runs a handler for each message on the thread that owns it. Send
 * from the owner calls the handler at once. Send from another thread queues the message, calls the
 * wake callback and blocks until the owner's dispatch returns the handler's result. Post queues
 * without waiting, sendAll delivers a batch in order with one wake, and close releases waiting
 * senders with 0 and refuses later posts. WindowThread owns the channel and pumps dispatch.
 */
#include "platform/MessageChannel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using platform::LParam;
using platform::LResult;
using platform::MessageChannel;
using platform::WParam;

// The test thread plays the window thread: it owns the channel and dispatches when woken.
struct WindowThread {
    // Written only by the handler, so they hold the dispatching thread's view.
    std::thread::id handlerThread;
    std::vector<unsigned> handled;
    std::atomic<int> wakes{0};
    // The handler returns w + l, so each answer shows which message produced it, and the wake
    // callback only counts.
    std::shared_ptr<MessageChannel> channel = MessageChannel::create(
        [this](unsigned m, WParam w, LParam l) -> LResult {
            handlerThread = std::this_thread::get_id();
            handled.push_back(m);
            return static_cast<LResult>(w) + l;
        },
        [this] { ++wakes; });

    // Runs the message loop until `done` holds or the time is up.
    template <typename Done>
    bool pumpUntil(Done done, std::chrono::milliseconds limit = 5s) {
        // Dispatches every millisecond until the condition holds, and returns false once the limit
        // passes.
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            channel->dispatch();
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
};

TEST(MessageChannel, SendFromOwnerThreadCallsTheHandlerDirectly) {
    WindowThread window;
    // Handled inline on the owner: 40 + 2 = 42, and no wake is needed.
    EXPECT_EQ(window.channel->send(7, 40, 2), 42);
    EXPECT_EQ(window.handlerThread, std::this_thread::get_id());
    EXPECT_EQ(window.wakes, 0);
}

TEST(MessageChannel, CrossThreadSendRunsOnTheOwnerAndReturnsTheHandlersResult) {
    WindowThread window;
    // The sender blocks until the pumping thread dispatches, and then gets 5 + 6 = 11.
    auto result = std::async(std::launch::async, [&] { return window.channel->send(11110, 5, 6); });
    ASSERT_TRUE(window.pumpUntil([&] { return result.wait_for(0s) == std::future_status::ready; }));
    EXPECT_EQ(result.get(), 11);
    EXPECT_EQ(window.handlerThread, std::this_thread::get_id());
}

TEST(MessageChannel, PostsAreHandledInOrderAndOneWakeCoversABatch) {
    WindowThread window;
    std::thread worker([&] {
        for (unsigned m = 1; m <= 100; ++m) window.channel->post(m, 0, 0);
    });
    worker.join();
    // No dispatch runs between the 100 posts, and they ring the owner only once.
    EXPECT_EQ(window.wakes, 1);
    window.channel->dispatch();
    ASSERT_EQ(window.handled.size(), 100u);
    for (unsigned m = 1; m <= 100; ++m) EXPECT_EQ(window.handled[m - 1], m);
}

TEST(MessageChannel, ClosingReleasesAWaitingSenderWithZero) {
    WindowThread window;
    auto result = std::async(std::launch::async, [&] { return window.channel->send(1, 1, 1); });
    // Wait for the sender without dispatching: its message must still be pending at the close.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (window.wakes == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    ASSERT_GT(window.wakes, 0);
    // Closing while the send is still queued gives the sender 0, and the handler never runs.
    window.channel->close();
    ASSERT_EQ(result.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(result.get(), 0);
    EXPECT_TRUE(window.handled.empty());
    // A handle kept after the window went away answers 0 and refuses posts, without hanging.
    auto late = std::async(std::launch::async, [&] { return window.channel->send(2, 1, 1); });
    ASSERT_EQ(late.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(late.get(), 0);
    EXPECT_FALSE(window.channel->post(3, 0, 0));
}

TEST(MessageChannel, ABatchRunsInOrderOnTheOwnerWithOneWake) {
    WindowThread window;
    std::vector<platform::Message> batch;
    for (unsigned m = 1; m <= 20; ++m) batch.push_back({m, 0, 0});
    // sendAll returns only after the owner has handled the whole batch.
    auto sent = std::async(std::launch::async, [&] { window.channel->sendAll(batch); });
    ASSERT_TRUE(window.pumpUntil([&] { return sent.wait_for(0s) == std::future_status::ready; }));
    EXPECT_EQ(window.wakes, 1);
    ASSERT_EQ(window.handled.size(), 20u);
    for (unsigned m = 1; m <= 20; ++m) EXPECT_EQ(window.handled[m - 1], m);
    EXPECT_EQ(window.handlerThread, std::this_thread::get_id());
}

TEST(MessageChannel, AWindowClosedByAHandlerEndsTheBatchAndReleasesTheSender) {
    std::vector<unsigned> handled;
    std::shared_ptr<MessageChannel> channel;
    channel = MessageChannel::create(
        [&](unsigned m, WParam, LParam) -> LResult {
            handled.push_back(m);
            // Closing inside the handler stops the batch, so message 3 is never handled and the
            // sender is still released.
            if (m == 2) channel->close();  // the window goes while handling the second
            return 0;
        },
        [] {});
    const std::vector<platform::Message> batch{{1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    auto sent = std::async(std::launch::async, [&] { channel->sendAll(batch); });
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (sent.wait_for(1ms) != std::future_status::ready &&
           std::chrono::steady_clock::now() < deadline)
        channel->dispatch();
    ASSERT_EQ(sent.wait_for(0s), std::future_status::ready);
    EXPECT_EQ(handled, (std::vector<unsigned>{1, 2}));
}

TEST(MessageChannel, ManySendersAllGetTheirOwnAnswers) {
    WindowThread window;
    std::vector<std::future<LResult>> results;
    for (int i = 0; i < 8; ++i)
        results.push_back(std::async(std::launch::async, [&, i] {
            LResult sum = 0;
            for (int k = 0; k < 50; ++k) sum += window.channel->send(100, i, k);
            return sum;
        }));
    ASSERT_TRUE(window.pumpUntil([&] { return window.handled.size() == 400; }));
    // Sender i sums i + k over k = 0..49, which is 50i + 1225; for example, i = 2 gives 1325.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(results[i].get(), 50 * i + 49 * 50 / 2);
}

}  // namespace
