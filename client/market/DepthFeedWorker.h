#pragma once

#include "client/market/DepthBook.h"
#include "client/net/LinkFeed.h"
#include "platform/CycleThread.h"
#include "platform/MessageSink.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

namespace market {

// Keeps the depth book of the selected contract's depth link and sends it to the window (11056,
// wParam the tag given with the link) after every cycle that applied messages. The book is reset
// while the link is not connected and whenever another link is set, so a book never mixes two
// contracts; the tag tells the window which link a book came from.
class DepthFeedWorker {
  public:
    static constexpr std::chrono::milliseconds kIdle{100};

    explicit DepthFeedWorker(platform::MessageSink& window);
    ~DepthFeedWorker();
    DepthFeedWorker(const DepthFeedWorker&) = delete;
    DepthFeedWorker& operator=(const DepthFeedWorker&) = delete;

    // The link to follow, or none. Safe from any thread, and never waits for a delivery.
    void setLink(net::LinkFeed* link, std::uint64_t tag = 0);
    // Runs the cycles on a thread of its own; a session runs them on its feed thread instead.
    void start();
    void stop();

    // One cycle; true when messages were taken (the loop sleeps otherwise).
    bool runCycle();
    // One cycle whose book is added to `gathered` rather than sent: the caller hands it to the
    // window (it stays untouched until this worker's next cycle).
    bool runCycle(std::vector<platform::Message>& gathered);
    const DepthBook& book() const { return book_; }

  private:
    // Takes the link's messages into the book; true when there were any.
    bool applyInbound();

    platform::MessageSink& window_;
    std::mutex linkMutex_;
    net::LinkFeed* link_ = nullptr;
    std::uint64_t tag_ = 0;
    std::uint64_t bookTag_ = 0;  // the tag of the link the book was taken from
    bool resetBook_ = false;
    DepthBook book_;
    platform::CycleThread cycles_;
};

}  // namespace market
