#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace sim {

class Store;

// One product group the exchange lists: its board name, product code and contracts.
struct ProductGroup {
    std::string product;    // "CL"
    std::string boardName;  // UTF-8, e.g. "原油"
    std::string venue;      // third code, e.g. "NYMEX"
    int decimals;
    double tick;
    double basePrice;
    double multiplier;
    std::string currency;
};

struct DepthLevelState {
    double price = 0;
    int size = 0;
};

// The live state of one contract as the market link reports it.
struct ContractState {
    std::string code;
    std::string name;  // UTF-8
    int number = 0;
    bool main = false;
    std::size_t group = 0;
    double last = 0;
    double mid = 0;  // the bid: trades go at it or one tick above, at the ask
    double bid = 0;
    double ask = 0;
    int bidSize = 0;
    int askSize = 0;
    std::int64_t volume = 0;
    double high = 0;
    double low = 0;
    double prevClose = 0;
    double open = 0;  // today's opening price
    DepthLevelState bids[5];
    DepthLevelState asks[5];
};

// One minute of a contract's trading: minute of the day, prices and lots.
struct MinuteBar {
    int minute = 0;
    double open = 0, high = 0, low = 0, close = 0;
    std::int64_t volume = 0;
};

// A seeded, reproducible market. Every step is one update of one contract: some lots trade at
// the bid or the ask, and now and then the quote moves a tick, about kMovesPerMinute times a
// minute whatever the update rate. The same seed gives the same sequence of steps.
//
// The bar history of a product is the past of its main contract (主力) made by the same process:
// today's minutes before the exchange started are simulated from the previous close and the live
// contract starts where they end; from then on the live minutes themselves are kept. So the last
// bar of any history closes at the live price, today's daily bar holds today's open, high, low
// and volume, and a live bar looks like a history bar. Earlier days are a seeded chain of daily
// moves that ends at the previous close, their minutes simulated and bent to meet it.
//
// With a store, today's past is made once: every minute is kept as it ends (or as it is first
// served, when no update came since it ended) with every contract's figures of the day, and a
// model started again on the same store goes on from them, simulating only the minutes it was
// down. So a restart, a kill included, never changes a minute already served.
//
// A minute's volume has the shape of a trading day: most at the open, least through the middle,
// more towards the close, and more the wider the minute's prices range.
class MarketModel {
  public:
    using Clock = std::function<std::time_t()>;
    static constexpr double kMovesPerMinute = 9;
    static constexpr int kSessionStart = 6 * 60;  // minute of the day trading starts
    static constexpr int kSessionMinutes = 18 * 60;

    // `updatesPerSecond` is the rate the exchange steps at, all contracts together.
    // `store`, when given, outlives the model and is used by it alone.
    explicit MarketModel(std::uint64_t seed, bool everyDayTrades = false,
                         double updatesPerSecond = 200, Clock clock = {}, Store* store = nullptr);

    const std::vector<ProductGroup>& groups() const { return groups_; }
    const std::vector<ContractState>& contracts() const { return contracts_; }
    const ContractState* find(const std::string& code) const;
    std::vector<std::size_t> contractsOf(std::size_t group) const;

    // Moves one contract and returns its index.
    std::size_t step();

    std::string price(const ContractState& c, double value) const;
    // Text bodies of the market and depth links (UTF-8; the exchange converts to GBK).
    std::string contractListBody(std::size_t group) const;
    std::string snapshotBody(const ContractState& c) const;
    std::string tradeBody(const ContractState& c) const;
    std::string quoteBody(const ContractState& c) const;
    std::string depthBody(const ContractState& c) const;

    // Bars of a period in minutes (0 daily) for the contract's product between two dates
    // (yyyymmdd), consistent with the contract's prices, as the bar history service answers.
    // Safe from any thread. Keeps the ended minutes it serves that the store lacks.
    std::string barHistory(const std::string& product, int period, int startDate, int endDate);

  private:
    struct Today {
        int date = 0;  // yyyymmdd
        double open = 0, high = 0, low = 0, last = 0;
        std::int64_t volume = 0;
        std::vector<MinuteBar> minutes;  // from the session's start, one per minute traded
        std::size_t kept = 0;            // the first `kept` minutes are in the store
    };
    struct Moment {
        int date = 0;    // yyyymmdd
        int minute = 0;  // of the day
    };

    void refreshDepth(ContractState& c);
    Moment now() const;
    void startToday(ContractState& c);
    void restoreFigures(ContractState& c);
    // The rest hold historyMutex_.
    int drawLots(const ContractState& c, const Moment& at);
    void recordLive(const ContractState& c, int lots, const Moment& at);
    void keepEnded(const Moment& at);
    void keepServed(const std::string& product, Today& day, const Moment& at);
    std::size_t putEnded(const std::string& product, const Today& day, const Moment& at);
    MinuteBar simulateMinute(std::mt19937_64& random, double& mid, double tick, int minute) const;
    std::vector<MinuteBar> simulateDay(const ProductGroup& g, int date, double open,
                                       double close) const;
    bool trades(int date) const;
    std::int64_t dayVolume(std::mt19937_64& random) const;

    double updatesPerMinute_ = 800;  // of one contract
    double moveChance_ = 0.01;       // of one update
    mutable std::mutex historyMutex_;
    std::map<std::string, Today> today_;  // by product: the main contract's day so far
    Moment lastStep_;                     // when the last step was taken
    Store* store_;

    std::vector<ProductGroup> groups_;
    std::vector<ContractState> contracts_;
    std::mt19937_64 random_;
    std::uint64_t seed_;
    bool everyDayTrades_;
    Clock clock_;
};

}  // namespace sim
