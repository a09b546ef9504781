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
    virtual bool isConnected() const = 0;
};

}  // namespace net
