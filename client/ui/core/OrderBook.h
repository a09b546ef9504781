#pragma once

#include "client/net/TradeGrammar.h"

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ui {

// An order the window sent and has not seen end: what the desk's row shows until the server's
// list has it.
struct PendingOrder {
    std::string time;  // "yyyy-mm-dd hh:mm:ss"
    std::string code;
    std::string name;
    std::string orderType;  // "0" market, "1" limit, "2" conditional stop
    std::string side;       // "0" buy, "1" sell
    std::string price;
    std::string quantity;
    std::string clientId;
};

// One row of today's orders: time, name, code, order type, side, order price, ordered, filled,
// state, fee, average fill price, order id (GBK).
using OrderRow = std::array<std::string, 12>;
inline constexpr std::size_t kOrderIdColumn = 11;
inline constexpr std::size_t kStateColumn = 8;

// What a change asks of the desk's order list.
struct RowChange {
    enum Kind { Append, Rewrite } kind;
    int row;
};

// The day's orders as the desk shows them, keyed by order id, and the orders sent but not yet
// ended, keyed by client order id. Every push and list updates a row in place or appends one:
// an order never appears twice and no state is dropped. Prices are shown with the decimals of
// their contract, whether they came from the form, a push or a list.
class OrderBook {
  public:
    using PrecisionOf = std::function<int(const std::string& code)>;

    // Without a precision source every price has two decimals.
    explicit OrderBook(PrecisionOf precision = {}) : precision_(std::move(precision)) {}

    void addPending(PendingOrder order);
    bool isPending(const std::string& clientId) const { return pending_.count(clientId) != 0; }
    void dropPending(const std::string& clientId) { pending_.erase(clientId); }
    std::size_t pendingCount() const { return pending_.size(); }

    // An order state pushed by the TRADE link.
    std::vector<RowChange> applyOrderInfo(const net::OrderInfoRecord& info);
    // A page of an order list (precision by code for the average price).
    std::vector<RowChange> applyOrderList(const std::vector<net::OrderListRecord>& orders);

    const std::vector<OrderRow>& rows() const { return rows_; }
    const OrderRow* find(const std::string& orderId) const;
    // Working: on the server's book and still cancellable.
    bool isWorking(const std::string& orderId) const;
    void clear();

    // A listed order's average fill price with its contract's decimals, "---" when none filled.
    std::string averagePrice(const net::OrderListRecord& order) const;

    static std::string stateLabelOfLetter(std::string_view state);  // GBK
    static std::string sideLabel(std::string_view side);            // GBK 买/卖
    static std::string typeLabel(std::string_view type);  // GBK 市价/限价/条件止损价

  private:
    RowChange put(OrderRow row);
    std::string price(std::string_view text, const std::string& code) const;
    int precisionOf(const std::string& code) const;

    std::vector<OrderRow> rows_;
    std::map<std::string, std::size_t> byId_;
    std::map<std::string, PendingOrder> pending_;
    PrecisionOf precision_;
};

}  // namespace ui
