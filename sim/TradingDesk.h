#pragma once

#include "sim/MarketModel.h"
#include "sim/Store.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace sim {

// A message for one account's TRADE link (GBK body, framed by the caller).
struct AccountPush {
    std::string user;
    std::string body;
};

// The exchange's account side: order entry and matching against the simulated market, positions,
// funds, and the QUERY answers. Every answer body is GBK text in the grammar the client reads.
// Order kinds of the list queries: 1 filled, 2 all, 3 working (cancellable).
class TradingDesk {
  public:
    static constexpr double kStartingCash = 1'000'000;
    static constexpr double kFeePerLot = 2.0;
    // The margin a lot ties up: a twentieth of its value.
    static constexpr double kMarginRate = 0.05;

    struct Clock {
        std::function<std::string()> date;  // yyyymmdd
        std::function<std::string()> time;  // hh:mm:ss
    };

    TradingDesk(Store& store, MarketModel& market, Clock clock, std::size_t pageSize = 20);

    // Told of every change the store refused (the change is rolled back and the desk goes on).
    void onStoreFailure(std::function<void(const std::string&)> report) {
        reportStoreFailure_ = std::move(report);
    }

    std::vector<AccountPush> newOrder(const std::string& user, const std::string& fields);
    std::vector<AccountPush> cancelOrder(const std::string& user, const std::string& oid);
    // Triggers and fills working orders of the contract after its price moved.
    std::vector<AccountPush> onPriceMoved(std::size_t contractIndex);

    std::string ordersByState(const std::string& user, int kind, int requestNumber);
    std::string ordersByDate(const std::string& user, int kind, const std::string& startDate,
                             const std::string& endDate, int requestNumber);
    std::string positionList(const std::string& user);
    std::string summary(const std::string& user);
    // "1" changed, "-1" the current password is wrong, "-2" the new one is not a digest or is
    // unchanged.
    std::string changePassword(const std::string& user, const std::string& currentDigest,
                               const std::string& newDigest);

    std::size_t workingOrders() const { return working_.size(); }

  private:
    struct Funds {
        double net = 0;     // cash and the open positions' floating result
        double margin = 0;  // held by the open positions
    };
    Funds fundsOf(const std::string& user);
    // What an order would newly tie up once filled at `price`: the margin of the lots that open
    // or add to a position (lots that close one free margin instead).
    double marginToOpen(const OrderRow& order, double price);
    // The funds an order may still use: net value less the positions' margin and the margin the
    // account's working orders would take.
    double availableFor(const std::string& user);
    std::string orderInfo(const OrderRow& order, const std::string& message) const;
    std::string positionText(const PositionRow& position) const;
    std::string summaryFields(const std::string& user);
    std::string orderRowText(const OrderRow& order) const;
    std::string pageOf(const std::vector<OrderRow>& rows, int requestNumber) const;
    bool matches(const OrderRow& order, int kind) const;
    void fill(OrderRow& order, double price, std::vector<AccountPush>& pushes);
    std::vector<AccountPush> reject(OrderRow order, const std::string& message);
    // The work of newOrder and onPriceMoved inside their transaction.
    std::vector<AccountPush> enterOrder(const std::string& user, const std::string& fields);
    std::vector<AccountPush> fillTriggered(std::size_t contractIndex);
    // Runs `work` as one transaction; when the store refuses it, the working orders are put back
    // as they were, the failure reported, and `refused` answers instead.
    template <typename Work, typename Refused>
    std::vector<AccountPush> changeOrRefuse(Work work, Refused refused);
    // The order as it was asked for, refused because it could not be stored.
    OrderRow unstoredOrder(const std::string& user, const std::string& fields) const;

    Store& store_;
    MarketModel& market_;
    Clock clock_;
    std::size_t pageSize_;                     // orders in one answer of the order lists
    std::map<std::string, OrderRow> working_;  // by order id
    // What the change under way did to working_, undone when the store refuses the change.
    struct Undo {
        std::vector<std::string> added;
        std::vector<OrderRow> taken;
    } undo_;
    std::function<void(const std::string&)> reportStoreFailure_;
};

}  // namespace sim
