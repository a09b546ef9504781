#include "client/net/InboundQueue.h"

#include <iterator>

namespace net {

void InboundQueue::push(InboundMessage message) {
    std::lock_guard lock(mutex_);
    messages_.push_back(std::move(message));
}

void InboundQueue::pushAll(std::vector<InboundMessage>& batch) {
    if (batch.empty()) return;
    std::lock_guard lock(mutex_);
    if (messages_.empty()) {
        messages_.swap(batch);
    } else {
        messages_.insert(messages_.end(), std::make_move_iterator(batch.begin()),
                         std::make_move_iterator(batch.end()));
    }
    batch.clear();
}

std::vector<InboundMessage> InboundQueue::takeAll() {
    std::vector<InboundMessage> taken;
    std::lock_guard lock(mutex_);
    taken.swap(messages_);
    return taken;
}

std::size_t InboundQueue::size() const {
    std::lock_guard lock(mutex_);
    return messages_.size();
}

}  // namespace net
