#pragma once

#include "client/market/CodeTable.h"
#include "client/market/LiveQuote.h"
#include "client/market/QuoteRecord.h"
#include "client/net/LinkFeed.h"
#include "client/net/MarketGrammar.h"
#include "platform/CycleThread.h"
#include "platform/MessageSink.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace market {

// Owns the contract and quote tables of one market link. Every 100 ms it checks the link, takes
// the whole inbound queue, applies contract lists and quote updates, and sends the window one
// 11110 per contract updated in the cycle (with all the cycle's ticks), or one per contract
// when the link went down; when the link speaks again every contract is sent once more as live.
// A connected link that has brought nothing for `staleAfter` while its product trades is not
// down: its prices are the last the server sent. The window is told how long it has been silent
// (11118, once a second) and when it speaks again; a quiet contract on a live link, or a quiet
// link while the market is closed, is not silent. It is the only writer of its tables.
class MarketFeedWorker {
  public:
    static constexpr std::chrono::milliseconds kCycle{100};

    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::seconds kDefaultStaleAfter{30};
    // Contracts one link may announce: far more than any board a trader reads, far fewer than a
    // hostile list would fill memory with. Codes and names longer than their bounds are no
    // contracts (the list's grammar leaves them out).
    static constexpr std::size_t kMaxContracts = net::kMaxListContracts;
    // Contracts all the market links of a session may announce together.
    static constexpr std::size_t kMaxSessionContracts = 20000;

    MarketFeedWorker(platform::MessageSink& window, net::LinkFeed& link,
                     std::chrono::milliseconds staleAfter = kDefaultStaleAfter,
                     Clock clock = std::chrono::steady_clock::now);
    ~MarketFeedWorker();
    MarketFeedWorker(const MarketFeedWorker&) = delete;
    MarketFeedWorker& operator=(const MarketFeedWorker&) = delete;

    // Whether a product trades now; without it every product always does.
    using TradingHours = std::function<bool(std::string_view product)>;
    void setTradingHours(TradingHours trading) { trading_ = std::move(trading); }
    // Where the worker notes what it drops (the day log); called on the worker's thread.
    using Log = std::function<void(std::string_view subject, std::string_view text)>;
    void setLog(Log log) { log_ = std::move(log); }
    // The contracts the session's links may still announce, shared by all of them; without one
    // only the link's own cap holds.
    void shareContractBudget(std::atomic<std::size_t>* left) { sessionLeft_ = left; }

    void start();
    // Ends the thread after its current cycle.
    void stop();
    bool running() const { return cycles_.running(); }

    // One cycle, on the caller's thread (the worker's thread calls it every 100 ms).
    void runCycle();
    // One cycle whose quote blocks are added to `gathered` rather than sent: the caller hands
    // them to the window (they stay untouched until this worker's next cycle).
    void runCycle(std::vector<platform::Message>& gathered);

    // The quote last sent to the window for a contract; safe from any thread.
    QuoteRecord lastPublished(std::string_view code) const;
    const net::ContractListHeader& header() const { return header_; }
    // Contracts of the lists left out: past the cap or with texts past their bounds.
    std::size_t contractsRefused() const { return contractsRefused_; }
    // Quote groups dropped: a code or value past its bound, or a price a contract cannot hold.
    std::size_t quotesDropped() const { return quotesDropped_; }

  private:
    // A contract's state, what every update touches first.
    struct Entry {
        LiveQuote live;  // the quote since the record was last made, unless `wide`
        // A value too long for the live texts came: the record itself is kept up to date, with
        // the live quote's numbers, until the next contract list.
        bool wide = false;
        bool updated = false;  // since the last publish
        QuoteBlock block;
        QuoteRecord quote;
        QuoteRecord published;  // guarded by publishedMutex_
        net::ContractRecord contract;
    };

    void note(const std::string& text) const;
    void reportLinkDown();
    void reportQuiet(std::chrono::steady_clock::time_point now);
    void markLive();
    void applyContractList(std::string_view body);
    bool takeFromSessionBudget();
    void applyQuoteUpdate(const net::Stamp& stamp, std::string_view body);
    // Applies one assignment to a contract's quote; returns the change bits it set.
    std::int32_t applyAssignment(Entry& entry, const net::QuoteAssignment& assignment,
                                 const net::Stamp& stamp);
    // Where a later step's value stays for the cycle.
    const char* keptValue(std::string_view value, std::string_view body);
    // The contract's quote record, made current from its live quote.
    static QuoteRecord& currentRecord(Entry& entry);
    // The cycle's updated contracts, as messages for the window.
    void publish(std::vector<platform::Message>& gathered);
    void deliver();

    platform::MessageSink& window_;
    net::LinkFeed& link_;
    std::chrono::milliseconds staleAfter_;
    Clock clock_;
    TradingHours trading_;
    Log log_;
    std::chrono::steady_clock::time_point lastHeard_;
    std::int32_t linkDown_ = 0;
    platform::LParam quietShown_ = 0;  // the silence last told to the window, in seconds

    net::ContractTable contracts_;
    net::ContractListHeader header_;
    std::vector<Entry> entries_;  // never shrinks: contracts are never removed
    std::size_t contractsRefused_ = 0;
    std::size_t quotesDropped_ = 0;
    static constexpr std::chrono::minutes kDropNoteEvery{1};
    std::size_t droppedNoted_ = 0;  // of quotesDropped_, the part the log was told of
    std::chrono::steady_clock::time_point droppedNotedAt_;
    std::atomic<std::size_t>* sessionLeft_ = nullptr;
    CodeTable index_;
    std::vector<std::size_t> tableOrder_;  // entries in code order
    std::vector<std::size_t> withTicks_;
    net::InboundBatch messages_;               // this cycle's
    QuoteStepStore steps_;                     // of this cycle's ticks
    std::vector<platform::Message> outgoing_;  // messages to send the window

    mutable std::mutex publishedMutex_;
    platform::CycleThread cycles_;
};

}  // namespace market
