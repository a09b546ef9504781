#include "client/net/InboundQueue.h"

#include <utility>

namespace net {

InboundBatch InboundQueue::takeAll() {
    std::lock_guard lock(mutex_);
    return std::exchange(messages_, {});
}

std::size_t InboundQueue::size() const {
    std::lock_guard lock(mutex_);
    return messages_.size();
}

}  // namespace net
