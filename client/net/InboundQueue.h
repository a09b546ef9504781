#pragma once

#include "client/net/InboundMessage.h"

#include <mutex>

namespace net {

// A link's inbound queue: the receive thread appends, the consumer takes everything at once.
class InboundQueue {
  public:
    // Lets `add` append to the queue in place, under its lock: a read's messages are queued
    // without a copy of their bytes.
    template <typename Add>
    void addInPlace(Add&& add) {
        std::lock_guard lock(mutex_);
        add(messages_);
    }
    InboundBatch takeAll();
    // Keeps the storage of a batch that its consumer is done with for the queue after the next
    // take.
    void recycle(InboundBatch&& spent);
    std::size_t size() const;

  private:
    static constexpr std::size_t kKeptCapacity = 4u << 20;

    mutable std::mutex mutex_;
    InboundBatch messages_;
    InboundBatch spare_;  // empty, its storage kept
};

}  // namespace net
