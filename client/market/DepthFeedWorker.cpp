/*
 * Drains whatever link setLink last set into one depth book and hands the book's address, tagged
 * with that link's tag, to the window, sent or gathered. setLink swaps the link under linkMutex_
 * and flags a reset; each cycle takes the batch, resets the book if flagged or disconnected,
 * applies every body, and publishes only when messages came.
 */
#include "client/market/DepthFeedWorker.h"

#include "client/market/MarketMessages.h"

#include <utility>

namespace market {

DepthFeedWorker::DepthFeedWorker(platform::MessageSink& window) : window_(window) {}

DepthFeedWorker::~DepthFeedWorker() {
    stop();
}

void DepthFeedWorker::setLink(net::LinkFeed* link, std::uint64_t tag) {
    std::lock_guard lock(linkMutex_);
    link_ = link;
    tag_ = tag;
    resetBook_ = true;
}

void DepthFeedWorker::start() {
    // A cycle with no messages asks for a kIdle pause; one that applied some asks for none and
    // runs again at once.
    cycles_.start("depth-feed",
                  [this] { return runCycle() ? std::chrono::milliseconds(0) : kIdle; });
}

void DepthFeedWorker::stop() {
    cycles_.stop();
}

bool DepthFeedWorker::runCycle() {
    if (!applyInbound()) return false;
    window_.send(kDepthBookMessage, bookTag_, reinterpret_cast<platform::LParam>(&book_));
    return true;
}

bool DepthFeedWorker::runCycle(std::vector<platform::Message>& gathered) {
    if (!applyInbound()) return false;
    gathered.push_back({kDepthBookMessage, bookTag_, reinterpret_cast<platform::LParam>(&book_)});
    return true;
}

bool DepthFeedWorker::applyInbound() {
    net::InboundBatch messages;
    bool reset = false;
    {
        std::lock_guard lock(linkMutex_);
        if (link_ == nullptr) return false;
        messages = link_->takeInbound();
        reset = !link_->isConnected() || std::exchange(resetBook_, false);
        bookTag_ = tag_;
    }
    if (reset) book_.reset();
    for (const net::InboundMessage& message : messages) book_.apply(message.body);
    return !messages.empty();
}

}  // namespace market
