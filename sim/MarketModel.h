#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace sim {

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
    double bid = 0;
    double ask = 0;
    int bidSize = 0;
    int askSize = 0;
    std::int64_t volume = 0;
    double high = 0;
    double low = 0;
    double prevClose = 0;
    DepthLevelState bids[5];
    DepthLevelState asks[5];
};

// A seeded, reproducible market: every step moves one contract by a few ticks with some volume.
// The same seed gives the same sequence of steps.
class MarketModel {
  public:
    explicit MarketModel(std::uint64_t seed, bool everyDayTrades = false);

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
    std::string barHistory(const std::string& product, int period, int startDate,
                           int endDate) const;

  private:
    void refreshDepth(ContractState& c);

    std::vector<ProductGroup> groups_;
    std::vector<ContractState> contracts_;
    std::mt19937_64 random_;
    std::uint64_t seed_;
    bool everyDayTrades_;
};

}  // namespace sim
