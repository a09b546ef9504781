#pragma once

#include "client/net/AccountState.h"
#include "client/net/LinkFeed.h"
#include "platform/CycleThread.h"
#include "platform/MessageSink.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace net {

// Decodes the QUERY link every 100 ms and routes each result to the message its slot names. When
// the link logs in it runs the initial queries (summary, positions, today's orders), each repeated
// every second until answered.
class QueryFeedWorker {
  public:
    using Send = std::function<bool(const std::string&)>;  // a command on the QUERY link

    QueryFeedWorker(platform::MessageSink& window, LinkFeed& query, AccountState& state, Send send,
                    std::chrono::milliseconds step = std::chrono::milliseconds(100));
    ~QueryFeedWorker();

    void start();
    void stop();
    void runCycle();
    bool initialQueriesRunning() const { return initialRunning_; }

  private:
    void handle(const std::string& body);
    void startInitialQueries();
    void initialQueries();
    bool askUntilAnswered(unsigned slotMessage, std::atomic<unsigned>& slot,
                          const std::string& command, std::atomic<bool>& received);
    bool pause(int steps);

    platform::MessageSink& window_;
    LinkFeed& query_;
    AccountState& state_;
    Send send_;
    std::chrono::milliseconds step_;

    std::atomic<bool> summaryReceived_{false}, positionReceived_{false}, orderListReceived_{false};
    std::atomic<bool> initialRunning_{false};
    std::atomic<bool> initialCancel_{false};
    std::mutex initialMutex_;
    std::thread initial_;

    platform::CycleThread cycles_;
};

}  // namespace net
