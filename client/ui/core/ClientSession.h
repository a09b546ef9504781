#pragma once

#include "client/market/DepthFeedWorker.h"
#include "client/market/MarketFeedWorker.h"
#include "client/net/AccountState.h"
#include "client/net/LinkRegistry.h"
#include "client/net/QueryFeedWorker.h"
#include "client/net/SessionInfo.h"
#include "client/net/TradeFeedWorker.h"
#include "platform/CycleThread.h"
#include "platform/MessageSink.h"

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace ui {

// The logged-in session without its window: the typed links of the login reply and the workers
// that drain them (one per market link, the depth worker, the TRADE and the QUERY worker, all run
// by one feed thread), and the account state they keep. Everything it learns reaches the window
// through its message sink.
class ClientSession {
  public:
    struct Settings {
        std::chrono::milliseconds staleAfter = market::MarketFeedWorker::kDefaultStaleAfter;
        net::LinkTiming timing{};
        std::chrono::milliseconds stopLimit{5000};  // how long stop() keeps the window pumping
        // When a silent market link counts as down: only while its product trades.
        market::MarketFeedWorker::TradingHours tradingHours;
        // Where the market workers note what they drop (the day log).
        market::MarketFeedWorker::Log log;
    };

    ClientSession(platform::MessageSink& window, net::CNetwork::StampSource stamp,
                  Settings settings);
    ClientSession() = delete;
    ~ClientSession();
    ClientSession(const ClientSession&) = delete;
    ClientSession& operator=(const ClientSession&) = delete;

    // Builds the links of the session and starts them and their workers.
    void start(const net::SessionInfo& session);
    // The shut-down: the workers stop on a thread of their own while `pump` runs the window's
    // messages (they deliver with synchronous sends), at most for the stop limit; then
    // `abandon` releases any worker still blocked in a send, and the links stop. Once only.
    void stop(const std::function<void()>& pump, const std::function<void()>& abandon);

    // The depth link of a contract (its entry is named by the contract code) starts and its book
    // reaches the window with `tag`; the link followed before stops. False when the session has
    // no depth entry for the code. Never waits for a delivery to the window.
    bool followDepth(const std::string& code, std::uint64_t tag);
    void stopDepth();
    const std::string& depthCode() const { return depthCode_; }

    net::AccountState& account() { return account_; }
    const net::AccountState& account() const { return account_; }
    net::LinkRegistry* links() { return links_.get(); }
    std::size_t marketWorkers() const { return markets_.size(); }

  private:
    void runFeedCycle();

    platform::MessageSink& window_;
    net::CNetwork::StampSource stamp_;
    Settings settings_;
    net::AccountState account_;
    std::unique_ptr<net::LinkRegistry> links_;
    std::vector<std::unique_ptr<market::MarketFeedWorker>> markets_;
    std::atomic<std::size_t> contractsLeft_{market::MarketFeedWorker::kMaxSessionContracts};
    std::vector<platform::Message> windowBatch_;  // one cycle's quotes (all links) and depth book
    platform::CycleThread feedCycles_;            // runs every worker's cycle
    std::unique_ptr<net::TradeFeedWorker> trade_;
    std::unique_ptr<net::QueryFeedWorker> query_;
    std::unique_ptr<market::DepthFeedWorker> depth_;
    net::CNetwork* depthLink_ = nullptr;
    std::string depthCode_;
    bool stopped_ = false;
};

}  // namespace ui
