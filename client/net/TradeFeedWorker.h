#pragma once

#include "client/net/AccountState.h"
#include "client/net/LinkFeed.h"
#include "platform/CycleThread.h"
#include "platform/MessageSink.h"

#include <functional>

namespace net {

// Decodes the TRADE link every 100 ms: link events (11102), order states to the order-info slot,
// position pushes (11103) and summary pushes (11104). "SameLogin" forces both account links out.
class TradeFeedWorker {
  public:
    using StopLinks = std::function<void()>;  // stops the TRADE and QUERY links

    TradeFeedWorker(platform::MessageSink& window, LinkFeed& trade, AccountState& state,
                    StopLinks stopTrade, StopLinks stopQuery);
    ~TradeFeedWorker();

    // Runs the cycles on a thread of its own; a session runs them on its feed thread instead.
    void start();
    void stop();
    void runCycle();

  private:
    void handle(const std::string& body);
    void report(int link, int linkState);

    platform::MessageSink& window_;
    LinkFeed& trade_;
    AccountState& state_;
    StopLinks stopTrade_, stopQuery_;
    platform::CycleThread cycles_;
};

}  // namespace net
