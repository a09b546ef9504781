/*
 * Swaps the whole queue out under the lock and reuses one spent batch's storage as the next queue.
 */
#include "client/net/InboundQueue.h"

#include <utility>

namespace net {

InboundBatch InboundQueue::takeAll() {
    std::lock_guard lock(mutex_);
    // The spare, emptied to {}, becomes the new queue while the old queue is returned.
    return std::exchange(messages_, std::exchange(spare_, {}));
}

void InboundQueue::recycle(InboundBatch&& spent) {
    if (spent.capacity() > kKeptCapacity) return;  // a burst's storage goes back
    spent.clear();
    std::lock_guard lock(mutex_);
    spare_ = std::move(spent);
}

std::size_t InboundQueue::size() const {
    std::lock_guard lock(mutex_);
    return messages_.size();
}

}  // namespace net
