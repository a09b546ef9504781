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
    cycles_.start("depth-feed",
                  [this] { return runCycle() ? std::chrono::milliseconds(0) : kIdle; });
}

void DepthFeedWorker::stop() {
    cycles_.stop();
}

bool DepthFeedWorker::runCycle() {
    net::InboundBatch messages;
    std::uint64_t tag = 0;
    bool reset = false;
    {
        std::lock_guard lock(linkMutex_);
        if (link_ == nullptr) return false;
        messages = link_->takeInbound();
        reset = !link_->isConnected() || std::exchange(resetBook_, false);
        tag = tag_;
    }
    if (reset) book_.reset();
    if (messages.empty()) return false;
    for (const net::InboundMessage& message : messages) book_.apply(message.body);
    window_.send(kDepthBookMessage, tag, reinterpret_cast<platform::LParam>(&book_));
    return true;
}

}  // namespace market
