#pragma once

#include "client/net/AccountState.h"
#include "client/net/LinkFeed.h"
#include "platform/CycleThread.h"
#include "platform/MessageSink.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <string>

namespace net {

// Decodes the QUERY link every 100 ms and routes each result to the message its slot names. When
// the link logs in it runs the initial queries (summary, positions, today's orders), each repeated
// every ten cycles (a second) until answered, on the same cycles.
class QueryFeedWorker {
  public:
    using Send = std::function<bool(const std::string&)>;  // a command on the QUERY link

    QueryFeedWorker(platform::MessageSink& window, LinkFeed& query, AccountState& state, Send send,
                    std::chrono::milliseconds step = std::chrono::milliseconds(100));
    ~QueryFeedWorker();

    // Runs the cycles on a thread of its own; a session runs them on its feed thread instead.
    void start();
    void stop();
    void runCycle();
    bool initialQueriesRunning() const { return initialRunning_; }

  private:
    enum class Initial { Off, Settling, Summary, Positions, Orders };
    static constexpr int kAskAgainTicks = 10;

    void handle(const std::string& body);
    void advanceInitialQueries();
    static Initial next(Initial stage);
    void askFrom(Initial stage);
    bool answered(Initial stage) const;
    void ask(Initial stage);
    void endInitialQueries();

    platform::MessageSink& window_;
    LinkFeed& query_;
    AccountState& state_;
    Send send_;
    std::chrono::milliseconds step_;

    bool summaryReceived_ = false, positionReceived_ = false, orderListReceived_ = false;
    Initial initial_ = Initial::Off;  // the cycle thread's
    int initialTicks_ = 0;
    std::atomic<bool> initialRunning_{false};

    platform::CycleThread cycles_;
};

}  // namespace net
