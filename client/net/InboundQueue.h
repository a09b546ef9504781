#pragma once

#include "client/net/InboundMessage.h"

#include <mutex>
#include <vector>

namespace net {

// A link's inbound queue: the receive thread appends, the consumer takes everything at once.
class InboundQueue {
  public:
    void push(InboundMessage message);
    // Appends a batch of messages cut from one read.
    void pushAll(std::vector<InboundMessage>& batch);
    std::vector<InboundMessage> takeAll();
    std::size_t size() const;

  private:
    mutable std::mutex mutex_;
    std::vector<InboundMessage> messages_;
};

}  // namespace net
