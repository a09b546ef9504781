#include "client/ui/core/ClientSession.h"

#include "platform/ClockGrid.h"

#include <atomic>
#include <thread>

namespace ui {

static_assert(net::LinkTiming{}.feedReadPause == market::MarketFeedWorker::kCycle,
              "the market and depth links' reads land just before the feed cycles");
// How long after the reads' grid point a feed cycle runs: the reads of all links are done.
constexpr std::chrono::milliseconds kAfterReads{10};

ClientSession::ClientSession(platform::MessageSink& window, net::CNetwork::StampSource stamp,
                             Settings settings)
    : window_(window), stamp_(std::move(stamp)), settings_(settings) {
    account_.tradeState = net::kLinkNoAccount;  // until a TRADE link exists
    account_.queryState = net::kLinkLost;
}

ClientSession::~ClientSession() {
    stop([] {}, [] {});
}

void ClientSession::start(const net::SessionInfo& session) {
    links_ = std::make_unique<net::LinkRegistry>(stamp_, settings_.timing);
    links_->build(session);
    net::CNetwork* trade = links_->find(net::LinkType::Trade, "TRADE");
    net::CNetwork* query = links_->find(net::LinkType::Query, "QUERY");
    if (trade != nullptr) account_.tradeState = net::kLinkLost;
    for (net::CNetwork* link : links_->linksOfType(net::LinkType::Market)) {
        markets_.push_back(
            std::make_unique<market::MarketFeedWorker>(window_, *link, settings_.staleAfter));
        markets_.back()->setTradingHours(settings_.tradingHours);
        markets_.back()->setLog(settings_.log);
        markets_.back()->shareContractBudget(&contractsLeft_);
    }
    if (trade != nullptr)
        trade_ = std::make_unique<net::TradeFeedWorker>(
            window_, *trade, account_, [trade] { trade->stop(); },
            [query] {
                if (query) query->stop();
            });
    depth_ = std::make_unique<market::DepthFeedWorker>(window_);
    if (query != nullptr)
        query_ = std::make_unique<net::QueryFeedWorker>(
            window_, *query, account_,
            [query](const std::string& text) { return query->send(text); });
    // One thread runs every consumer's cycle in turn, just after the links' reads, which share
    // the cycle's grid: one wake for all of them per 100 ms, not one per consumer. The quotes of
    // all market links and the depth book reach the window at once: one wake of the window (and
    // one repaint of the board and the depth panel) per cycle, not one per link.
    feedCycles_.start("feeds", [this] {
        runFeedCycle();
        const auto now = std::chrono::steady_clock::now();
        const auto next = platform::nextGridPoint(now, market::MarketFeedWorker::kCycle);
        return std::chrono::ceil<std::chrono::milliseconds>(next + kAfterReads - now);
    });
}

void ClientSession::runFeedCycle() {
    for (auto& worker : markets_) worker->runCycle(windowBatch_);
    depth_->runCycle(windowBatch_);
    window_.sendAll(windowBatch_);
    windowBatch_.clear();
    if (trade_) trade_->runCycle();
    if (query_) query_->runCycle();
}

bool ClientSession::followDepth(const std::string& code, std::uint64_t tag) {
    if (links_ == nullptr || depth_ == nullptr || stopped_) return false;
    net::CNetwork* link = links_->find(net::LinkType::Depth, code);
    if (depthLink_ != nullptr && depthLink_ != link) depthLink_->stop();
    depthLink_ = link;
    depthCode_ = link != nullptr ? code : std::string();
    if (link != nullptr) link->start();
    depth_->setLink(link, tag);
    return link != nullptr;
}

void ClientSession::stopDepth() {
    if (depth_ != nullptr) depth_->setLink(nullptr, 0);
    if (depthLink_ != nullptr) depthLink_->stop();
    depthLink_ = nullptr;
    depthCode_.clear();
}

void ClientSession::stop(const std::function<void()>& pump, const std::function<void()>& abandon) {
    if (stopped_) return;
    stopped_ = true;
    std::atomic<bool> stopping{true};
    std::thread stopper([&] {
        feedCycles_.stop();
        stopping = false;
    });
    const auto deadline = std::chrono::steady_clock::now() + settings_.stopLimit;
    while (stopping && std::chrono::steady_clock::now() < deadline) {
        pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    abandon();  // a worker still stuck in a send cannot reach the window any more
    stopper.join();
    if (links_) links_->stopAll();
}

}  // namespace ui
