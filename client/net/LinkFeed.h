#pragma once

#include "client/net/InboundMessage.h"

#include <vector>

namespace net {

// What a consumer (a feed worker) sees of its link: the inbound queue, taken whole, and whether
// the transport is connected.
class LinkFeed {
  public:
    virtual ~LinkFeed() = default;
    virtual InboundBatch takeInbound() = 0;
    // Hands back a taken batch that is done with: its storage serves the next reads, which then
    // need not grow a new one every cycle.
    virtual void recycleInbound(InboundBatch&& spent) { (void)spent; }
    virtual bool isConnected() const = 0;
};

}  // namespace net
